# Leaves the LV2 bundle's manifest without presets. JUCE 7.0.5's LV2 wrapper declares one preset
# per program, labelled with the program's name; the plug-in's one program has no name and
# restores nothing, so hosts would list a blank entry that does nothing. Reads manifest.ttl and
# prints it without those statements.
BEGIN { RS = ""; ORS = "\n\n" }

/a pset:Preset/ { next }

{ print }
