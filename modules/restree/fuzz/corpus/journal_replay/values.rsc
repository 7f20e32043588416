cfg.gain int32 42
cfg.flag bool true
cfg.ratio double -0.25
cfg.name text "new"
cfg.wide unicode "\00e9t\00e9"
