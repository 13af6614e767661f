#!/usr/bin/env bash
# Runs the sanitizer step's check of the image generator (check_resgen_under_tsan in
# scripts/common.sh) against a stub generator and a stub plain build: it passes only when at
# least two workers drew and the images are the plain build's by name and by byte.
set -euo pipefail

ROOT="$1"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-resgen-check-test.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# The plain build embeds img1 .. img3; img9 is a stale file it no longer embeds.
PLAIN="$WORK/plain"
mkdir -p "$PLAIN/resources" "$WORK/tsan"
for i in 1 2 3 9; do printf 'picture %s' "$i" > "$PLAIN/resources/img$i.png"; done
for i in 1 2 3; do printf '     ".incbin \\"%s/img%s.png\\"\\n"\n' "$PLAIN/resources" "$i"; done > "$PLAIN/resources/ResourcesData.cpp"

# Draws what STUB_IMAGES names (from the plain build's pictures, or "changed" ones), writes the
# source that embeds them and says STUB_REPORT; exits with STUB_EXIT.
cat > "$WORK/tsan/quillmoor_resgen" <<'EOF'
#!/usr/bin/env bash
out="$2"
for i in $STUB_IMAGES; do
    case "$i" in
        *changed) printf 'other' > "$out/img${i%changed}.png"; i="${i%changed}" ;;
        *) printf 'picture %s' "$i" > "$out/img$i.png" ;;
    esac
    printf '     ".incbin \\"%s/img%s.png\\"\\n"\n' "$out" "$i" >> "$out/ResourcesData.cpp"
done
[ -z "$STUB_REPORT" ] || echo "$STUB_REPORT"
exit "${STUB_EXIT:-0}"
EOF
chmod +x "$WORK/tsan/quillmoor_resgen"

failures=0
# The case's name, the expected outcome (pass, or fail and a word its message must hold), then
# the images drawn, the report and the exit status of the stub.
check() {
    local name="$1" expected="$2" word="$3" output status=0
    output="$(STUB_IMAGES="$4" STUB_REPORT="$5" STUB_EXIT="$6" TMPDIR="$WORK" \
        QUILLMOOR_BUILD_DIR="$PLAIN" QUILLMOOR_TSAN_BUILD_DIR="$WORK/tsan" \
        bash -c 'source "$1/scripts/common.sh"; check_resgen_under_tsan' _ "$ROOT" 2>&1)" || status=$?
    if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
        echo "FAILED: $name: the check failed:"; echo "$output"; failures=$((failures + 1))
    elif [ "$expected" = fail ] && { [ "$status" -eq 0 ] || ! grep -q -- "$word" <<< "$output"; }; then
        echo "FAILED: $name: the check passed, or did not name $word:"; echo "$output"; failures=$((failures + 1))
    fi
}

drew="3 images drawn by 2 of 4 workers"
check "the same images, drawn by two workers" pass "" "1 2 3" "$drew" 0
check "one worker drew them all" fail "two or more" "1 2 3" "3 images drawn by 1 of 4 workers" 0
check "no word of the workers" fail "two or more" "1 2 3" "" 0
check "a byte differs" fail "img2.png" "1 2changed 3" "$drew" 0
check "as many images, one of another name" fail "img3.png" "1 2 4" "$drew" 0
check "one missing" fail "img3.png" "1 2" "$drew" 0
check "the generator fails" fail "" "1 2 3" "$drew" 66

leftovers="$(find "$WORK" -mindepth 1 -maxdepth 1 -name 'quillmoor-*' | wc -l)"
[ "$leftovers" -eq 0 ] || { echo "FAILED: the check left $leftovers folders behind"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "generator check: every case as expected"
exit "$failures"
