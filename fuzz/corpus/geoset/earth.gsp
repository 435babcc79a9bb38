!GEOSET
begin_metadata
"\GEOSET\PROJECTION" = "mapinfo:coordsys 8,104,7,33,0,0.9996,500000,0"
"\TABLE\1\FILE" = "a.tab"
end_metadata
