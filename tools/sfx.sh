#!/usr/bin/env bash
# Builds one sound effect from its recipe: sfx.sh RECIPE.sox OUT.ogg
#
# A recipe is text. Blank lines and lines starting with '#' are comments, except for these headers:
#   # level: -4       loudness in dB relative to the rest of the set (default 0)
#   # loop: 0.05      the sound loops: its end is cross-faded into its start over this many seconds
#                     (default: not a loop; the start and end get short fades so nothing clicks)
# Every other line is one layer: the arguments after `sox -n -r 44100 -c 1 layer.wav`, so usually
# `synth ...` followed by effects. Layers are mixed with equal weight (each line sets its own `gain`).
# A line starting with '|' holds effects applied to the mix of all layers, in order.
#
# Then the sound is levelled: its short-term loudness (the loudest 100 ms of RMS after a weighting that
# favours the frequencies the ear favours) is brought to the set's target plus `level`, but never so far
# that its peak passes the ceiling. Any clipping along the way fails the build.
set -euo pipefail

recipe="$1"
out="$2"
TARGET=-16      # dB, weighted short-term loudness of a sound at level 0
CEILING=-1.5    # dBFS, highest sample peak allowed (leaves room for the lossy encoder)
RATE=44100

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
name="$(basename "$recipe" .sox)"

fail() { echo "sfx: $recipe: $*" >&2; exit 1; }

# Runs sox in its repeatable mode, so that a recipe makes the same sound on every build (its noise drawn
# from a fixed seed), and fails on any clipping it reports.
run_sox() {
    local err
    if ! err="$(sox -R -V2 "$@" 2>&1)"; then fail "sox $*: $err"; fi
    if grep -qi "clipped" <<<"$err"; then fail "clips: sox $* -> $err"; fi
}

level=0
loop=""
layers=()
post=()
while IFS= read -r line || [ -n "$line" ]; do
    line="${line%%$'\r'}"
    trimmed="${line#"${line%%[![:space:]]*}"}"
    case "$trimmed" in
        "") ;;
        "# level:"*) level="$(echo "${trimmed#\# level:}" | tr -d '[:space:]')" ;;
        "# loop:"*) loop="$(echo "${trimmed#\# loop:}" | tr -d '[:space:]')" ;;
        "#"*) ;;
        "|"*) post+=("${trimmed#|}") ;;
        *) layers+=("$trimmed") ;;
    esac
done <"$recipe"
((${#layers[@]})) || fail "no layers"

# Layers. Intermediate files are 32-bit float so only sox's own processing can clip.
inputs=()
i=0
for layer in "${layers[@]}"; do
    # shellcheck disable=SC2086  # a layer is a list of sox arguments
    run_sox -n -r $RATE -c 1 -e floating-point -b 32 "$tmp/layer$i.wav" $layer
    inputs+=("$tmp/layer$i.wav")
    i=$((i + 1))
done
if ((${#inputs[@]} > 1)); then
    run_sox -m "${inputs[@]}" "$tmp/mix.wav"
else
    cp "${inputs[0]}" "$tmp/mix.wav"
fi

# Effects on the mix; a gentle high-pass removes DC, which would click at the start and end.
cur="$tmp/mix.wav"
n=0
for fx in "${post[@]}" "highpass 25"; do
    # shellcheck disable=SC2086
    run_sox "$cur" "$tmp/post$n.wav" $fx
    cur="$tmp/post$n.wav"
    n=$((n + 1))
done

length() { soxi -D "$1"; }

if [ -n "$loop" ]; then
    # o[t] = s[t + x] for the body; the first x seconds blend the head (fading in) with the tail that runs
    # past the loop length (fading out), so the last sample leads straight into the first.
    total="$(length "$cur")"
    body="$(awk -v t="$total" -v x="$loop" 'BEGIN { printf "%.6f", t - x }')"
    awk -v b="$body" -v x="$loop" 'BEGIN { exit !(b > x) }' || fail "loop fade $loop is too long"
    run_sox "$cur" "$tmp/head.wav" trim 0 "$loop" fade t "$loop"
    run_sox "$cur" "$tmp/tail.wav" trim "$body" "$loop" fade t 0 "$loop" "$loop"
    run_sox -m -v 1 "$tmp/head.wav" -v 1 "$tmp/tail.wav" "$tmp/seam.wav"
    run_sox "$cur" "$tmp/rest.wav" trim "$loop" "=$body"
    run_sox "$tmp/seam.wav" "$tmp/rest.wav" "$tmp/shaped.wav"
else
    # Drop the inaudible tail, then fade both ends over a few milliseconds.
    run_sox "$cur" "$tmp/trimmed.wav" reverse silence 1 0.002 -70d reverse
    run_sox "$tmp/trimmed.wav" "$tmp/shaped.wav" fade h 0.0015 "$(length "$tmp/trimmed.wav")" 0.012
fi

# Levelling.
read -r loud peak < <(
    sox "$tmp/shaped.wav" -n highpass 60 treble 4 1500 stats -w 0.1 2>&1 | awk '/RMS Pk dB/ { r = $4 } END { printf "%s ", r }'
    sox "$tmp/shaped.wav" -n stats 2>&1 | awk '/Pk lev dB/ { print $4 }'
)
[ -n "$loud" ] && [ "$loud" != "-inf" ] || fail "silent"
gain="$(awk -v t="$TARGET" -v l="$level" -v r="$loud" -v p="$peak" -v c="$CEILING" \
    'BEGIN { g = t + l - r; if (p + g > c) g = c - p; printf "%.2f", g }')"

mkdir -p "$(dirname "$out")"
run_sox "$tmp/shaped.wav" -C 5 "$tmp/out.ogg" gain "$gain"
mv "$tmp/out.ogg" "$out"
