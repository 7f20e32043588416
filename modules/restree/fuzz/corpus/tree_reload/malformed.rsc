limited int32 500
flag bool maybe
.a..b entry
# TR 01
x transp 4
# TR 01
