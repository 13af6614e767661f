# Puts the scale points of the LV2 description's enumerated parameters on the parameters' own
# scale. JUCE 7.0.5's LV2 wrapper writes their values normalised (0 to 1) beside a plain minimum
# and maximum, so a host would label the choices wrongly. Reads dsp.ttl, prints the corrected
# text; a description that is already right passes unchanged.
BEGIN { RS = ""; ORS = "\n\n" }

function number(block, key) {
    if (! match(block, key " [-+0-9.eE]+"))
        return ""
    return substr(block, RSTART + length(key) + 1, RLENGTH - length(key) - 1) + 0
}

{
    block = $0
    low = number(block, "lv2:minimum")
    high = number(block, "lv2:maximum")

    if (block !~ /lv2:enumeration/ || block ~ /lv2:toggled/ || low == "" || high == "" || high - low <= 1) {
        print block
        next
    }

    count = split(block, lines, "\n")
    normalised = 1
    for (i = 1; i <= count; i++)
        if (lines[i] ~ /rdf:value / && (number(lines[i], "rdf:value") < 0 || number(lines[i], "rdf:value") > 1))
            normalised = 0

    out = ""
    for (i = 1; i <= count; i++) {
        line = lines[i]
        if (normalised && line ~ /rdf:value /) {
            v = number(line, "rdf:value")
            plain = int(low + v * (high - low) + 0.5)
            sub(/rdf:value [-+0-9.eE]+/, "rdf:value " plain, line)
        }
        out = out (i > 1 ? "\n" : "") line
    }
    print out
}
