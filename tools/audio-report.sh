#!/usr/bin/env bash
# Measures every generated clip: audio-report.sh [GEN_DIR] (default build/content).
# Peak and RMS are plain dBFS; "loudness" is the measure the sound tools level by (the loudest 100 ms of
# RMS after a weighting that favours what the ear favours; music: the whole piece).
set -euo pipefail
gen="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/content}"
printf "%-16s %8s %8s %9s %7s\n" clip "peak dB" "RMS dB" "loudness" "length"
for kind in sfx music; do
    for f in "$gen"/audio/$kind/*.ogg; do
        [ -e "$f" ] || continue
        plain="$(sox "$f" -n stats 2>&1)"
        if [ $kind = sfx ]; then
            loud="$(sox "$f" -n highpass 60 treble 4 1500 stats -w 0.1 2>&1 | awk '/RMS Pk dB/ { print $4 }')"
        else
            loud="$(sox "$f" -n highpass 60 treble 4 1500 stats 2>&1 | awk '/RMS lev dB/ { print $4 }')"
        fi
        printf "%-16s %8s %8s %9s %6.2fs\n" "$(basename "$f" .ogg)" \
            "$(awk '/Pk lev dB/ { print $4 }' <<<"$plain")" "$(awk '/RMS lev dB/ { print $4 }' <<<"$plain")" \
            "$loud" "$(soxi -D "$f")"
    done
done
