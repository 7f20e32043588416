# journal
cfg.gain int32 7

cfg.name text "a \"b\""
# TR 01
