#
# Generated at 2024-01-02 03:04:05
# ID SN1
#
.a entry
.a.b int32 -7
.a.c double 0.1
.a.d text "q \" \\ \x01"
.a.e unicode "\00e9\d83d\de00"
.a.f bool true
.a.g transp 3 9
# TR 0102ff
.a.h index
# CRC32 0
