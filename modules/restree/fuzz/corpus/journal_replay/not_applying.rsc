cfg.extra entry
cfg.missing int32 1
cfg.gain int32 400
cfg.flag text "x"
# CRC32 00000000
cfg delete
