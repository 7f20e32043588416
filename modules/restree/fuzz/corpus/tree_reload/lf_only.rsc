a transp 2
# TR 0102
limited delete
flag delete
b text "unterminated
