#!/usr/bin/env python3
"""Renders one piece of music from ABC notation: music.py PIECE.abc OUT.ogg SOUNDFONT.sf2

The ABC goes through abc2midi, the MIDI through fluidsynth with the soundfont, the result through sox.
Drums are a voice on MIDI channel 10 (`%%MIDI channel 10`), where each pitch is a drum: C,, kick,
D,, snare, ^F,, closed hat, ^A,, open hat, ^C, crash, and so on.

A comment line `% sting` in the piece marks it as played once: its silent tail is trimmed and it fades out.
Any other piece loops. Its loop length is the length of the notation, to the beat; what still sounds after
that (held notes dying away, the reverb) is mixed back into its start, so the last sample leads into the
first as if the piece had been played twice. The piece must start on its first beat.

Either way the result is brought to the set's loudness, with its peak kept under a ceiling.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

TARGET = -18.0   # dB, weighted RMS of a whole piece
CEILING = -1.0   # dBFS, highest sample peak
RATE = 44100


def fail(msg):
    sys.exit(f"music: {sys.argv[1]}: {msg}")


def run(args):
    r = subprocess.run(args, capture_output=True, text=True)
    out = r.stdout + r.stderr
    if r.returncode != 0:
        fail(f"{' '.join(args)} failed:\n{out}")
    return out


def varlen(d, q):
    v = 0
    while True:
        b = d[q]
        q += 1
        v = (v << 7) | (b & 0x7F)
        if b < 0x80:
            return v, q


def midi_length(path):
    """Seconds from the start to the last end of track, rounded to the nearest beat, and that beat count."""
    d = open(path, "rb").read()
    if d[:4] != b"MThd":
        fail("abc2midi wrote no MIDI file")
    _, tracks, division = struct.unpack(">HHH", d[8:14])
    if division & 0x8000:
        fail("MIDI with SMPTE time is not supported")
    tempos = [(0, 500000)]  # (tick, microseconds per beat)
    end = 0
    p = 14
    for _ in range(tracks):
        if d[p:p + 4] != b"MTrk":
            fail("malformed MIDI track")
        size = struct.unpack(">I", d[p + 4:p + 8])[0]
        q, stop, tick, status = p + 8, p + 8 + size, 0, 0
        while q < stop:
            delta, q = varlen(d, q)
            tick += delta
            if d[q] == 0xFF:
                kind = d[q + 1]
                size_, q = varlen(d, q + 2)
                if kind == 0x51:
                    tempos.append((tick, int.from_bytes(d[q:q + 3], "big")))
                elif kind == 0x2F:
                    end = max(end, tick)
                q += size_
            elif d[q] in (0xF0, 0xF7):
                size_, q = varlen(d, q + 1)
                q += size_
            else:
                if d[q] & 0x80:
                    status = d[q]
                    q += 1
                q += 1 if (status & 0xF0) in (0xC0, 0xD0) else 2
        p = stop
    beats = round(end / division)
    if abs(end - beats * division) > division / 8:
        fail(f"the notation ends off the beat (tick {end}); fill the last bar")
    ticks = beats * division
    tempos.sort()
    seconds, last_tick, last_tempo = 0.0, 0, tempos[0][1]
    for t, tempo in tempos:
        if t >= ticks:
            break
        seconds += (t - last_tick) * last_tempo / 1e6 / division
        last_tick, last_tempo = t, tempo
    seconds += (ticks - last_tick) * last_tempo / 1e6 / division
    return seconds, beats


def overall(path, key, *effects):
    out = run(["sox", path, "-n", *effects, "stats"])
    for line in out.splitlines():
        if line.startswith(key):
            return float(line[len(key):].split()[0])
    fail(f"no {key} in sox stats")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, out, soundfont = sys.argv[1:]
    text = open(src).read()
    sting = any(line.strip() == "% sting" for line in text.splitlines())

    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "piece.mid")
        log = run(["abc2midi", src, "-o", mid])
        errors = [l for l in log.splitlines() if l.lower().startswith(("error", "warning"))]
        if errors:
            fail("\n".join(errors))
        loop, beats = midi_length(mid)

        wav = os.path.join(tmp, "render.wav")
        run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-T", "wav", "-O", "float", "-F", wav, "-r", str(RATE),
             soundfont, mid])

        shaped = os.path.join(tmp, "shaped.wav")
        if sting:
            trimmed = os.path.join(tmp, "trimmed.wav")
            run(["sox", wav, trimmed, "reverse", "silence", "1", "0.01", "-60d", "reverse"])
            length = float(run(["soxi", "-D", trimmed]).strip())
            run(["sox", trimmed, shaped, "fade", "h", "0", str(length), "0.08"])
        else:
            head, tail = os.path.join(tmp, "head.wav"), os.path.join(tmp, "tail.wav")
            run(["sox", wav, head, "trim", "0", f"{loop:.6f}"])
            run(["sox", wav, tail, "trim", f"{loop:.6f}", f"{loop:.6f}"])
            run(["sox", "-m", "-v", "1", head, "-v", "1", tail, shaped])

        loud = overall(shaped, "RMS lev dB", "highpass", "60", "treble", "4", "1500")
        peak = overall(shaped, "Pk lev dB")
        gain = min(TARGET - loud, CEILING - peak)
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        encoded = os.path.join(tmp, "out.ogg")
        log = run(["sox", "-V2", shaped, "-C", "4", encoded, "gain", f"{gain:.2f}"])
        if "clipped" in log:
            fail(log)
        shutil.move(encoded, out)
        kind = "sting" if sting else f"loop of {beats} beats"
        print(f"{os.path.basename(out)}: {kind}, {float(run(['soxi', '-D', out]).strip()):.2f} s, gain {gain:+.1f} dB")


if __name__ == "__main__":
    main()
