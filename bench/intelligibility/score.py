#!/usr/bin/python3
"""How well a listener (pocketsphinx) understands a voice folder that
zuno-voice makes: exact-time share against a grammar of every phrase the En
rules produce, word error rate with the general language model, and the
signal checks (level spread, clipping, trim loss) for any language.

  score.py --tool build/release/zuno-voice --table T.txt --type En [--asr]
"""
import argparse
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import wave

MODEL = "/usr/share/pocketsphinx/model/en-us"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw)


def read_table(path):
    words = {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if "=" not in line:
            continue
        key, value = (x.strip() for x in line.split("=", 1))
        words[key] = value
    return words


def sample_times():
    """120 times of day; every minute 00-59 twice, every hour often, so
    every clip of every type is spoken at least once."""
    times = []
    for m in range(60):
        times.append((m % 12 + 1, m))
        times.append(((m * 5 + 7) % 12 + 1, m))
    return times


def pcm16(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1, path
        n = w.getnframes()
        return w.getframerate(), struct.unpack("<%dh" % n, w.readframes(n))


def db(x):
    return 20 * math.log10(x) if x > 0 else -200.0


def signal_checks(folder, pause_frames_by_rate):
    """Per clip: RMS of the word (without the pause after it), peak, and
    whether it reaches full scale."""
    rms, peaks, clipped = {}, {}, []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".wav"):
            continue
        rate, s = pcm16(os.path.join(folder, name))
        s = list(s)
        while s and s[-1] == 0:
            s.pop()
        if not s:
            continue
        rms[name] = db(math.sqrt(sum(x * x for x in s) / len(s)) / 32768)
        peaks[name] = db(max(abs(x) for x in s) / 32768)
        if sum(1 for x in s if abs(x) >= 32767) >= 2:
            clipped.append(name)
    return rms, peaks, clipped


def wer(ref, hyp):
    r, h = ref.split(), hyp.split()
    d = list(range(len(h) + 1))
    for i in range(1, len(r) + 1):
        prev, d[0] = d[0], i
        for j in range(1, len(h) + 1):
            cur = min(d[j] + 1, d[j - 1] + 1, prev + (r[i - 1] != h[j - 1]))
            prev, d[j] = d[j], cur
    return d[len(h)], len(r)


def decoder(extra):
    from pocketsphinx.pocketsphinx import Decoder
    c = Decoder.default_config()
    c.set_string("-hmm", MODEL + "/en-us")
    c.set_string("-dict", MODEL + "/cmudict-en-us.dict")
    c.set_string("-logfn", "/dev/null")
    for k, v in extra.items():
        c.set_string(k, v)
    return Decoder(c)


def decode(d, raw):
    d.start_utt()
    d.process_raw(raw, False, True)
    d.end_utt()
    h = d.hyp()
    return h.hypstr if h else ""


_clip_cache = {}


def clips_of(tool, folder, type_, h, m, work):
    """The clips the clock plays at h:m, as `say` lists them; the lists
    depend only on the type, so they are asked for once per type."""
    cache = os.path.join(tempfile.gettempdir(), "zuno-intel-clips-%s.txt" % type_)
    if not _clip_cache and os.path.exists(cache):
        for line in open(cache):
            key, _, rest = line.partition(":")
            _clip_cache[key] = rest.split()
    key = "%d-%02d" % (h, m)
    if key not in _clip_cache:
        out = run([tool, "say", folder, "--type", type_, "%d:%02d" % (h, m), "-o",
                   os.path.join(work, "x.wav")]).stdout
        _clip_cache[key] = out.split(":", 2)[2].split()
        with open(cache, "a") as f:
            f.write("%s:%s\n" % (key, " ".join(_clip_cache[key])))
    return _clip_cache[key]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--table", required=True)
    ap.add_argument("--type", default="En")
    ap.add_argument("--asr", action="store_true", help="decode with pocketsphinx (English)")
    ap.add_argument("--keep", help="folder to keep the voice in")
    ap.add_argument("--show", type=int, default=0, help="print this many misheard times")
    a = ap.parse_args()

    table = read_table(a.table)
    work = tempfile.mkdtemp(prefix="zuno-intel-")
    folder = a.keep or os.path.join(work, "voice")
    made = run([a.tool, "make", folder, "--type", a.type, "--table", a.table, "--force"])
    trim = re.search(r"trim kept ([0-9.]+) % of the sound", made.stdout)
    rms, peaks, clipped = signal_checks(folder, None)
    spread = max(rms.values()) - min(rms.values())
    print("level spread %.2f dB (RMS %.1f to %.1f dBFS), highest peak %.2f dBFS, clipped clips %d, "
          "trim loss %s" % (spread, min(rms.values()), max(rms.values()), max(peaks.values()), len(clipped),
                            ("%.3f %%" % (100 - float(trim.group(1)))) if trim else "?"))
    if not a.asr:
        return

    times = sample_times()
    expected, spoken = {}, set()
    phrases = set()
    for h in range(1, 13):
        for m in range(60):
            clips = clips_of(a.tool, folder, a.type, h, m, work)
            text = " ".join(table[c[:-4]] for c in clips).lower()
            phrases.add(text)
            expected[(h, m)] = (text, clips)
    for t in times:
        spoken.update(expected[t][1])
    allclips = {n for n in os.listdir(folder) if n.endswith(".wav")}
    if spoken != allclips:
        sys.exit("sample misses clips: %s" % sorted(allclips - spoken))
    grammar = os.path.join(work, "times.jsgf")
    with open(grammar, "w") as g:
        g.write("#JSGF V1.0;\ngrammar times;\npublic <time> = %s;\n" %
                " | ".join("( %s )" % p for p in sorted(phrases)))
    by_grammar = decoder({"-jsgf": grammar})
    by_lm = decoder({"-lm": MODEL + "/en-us.lm.bin"})

    exact, errors, words, shown = 0, 0, 0, 0
    for h, m in times:
        text, _ = expected[(h, m)]
        wav = os.path.join(work, "t.wav")
        run([a.tool, "say", folder, "--type", a.type, "%d:%02d" % (h, m), "-o", wav])
        raw16 = os.path.join(work, "t.raw")
        # 16 kHz 16-bit mono, with silence around it as a recorder would catch it.
        run(["sox", wav, "-r", "16000", "-b", "16", "-c", "1", "-e", "signed-integer", "-t", "raw", raw16,
             "pad", "0.3", "0.3"])
        raw = open(raw16, "rb").read()
        g = decode(by_grammar, raw)
        if g == text:
            exact += 1
        elif shown < a.show:
            print("  %d:%02d said %r heard %r" % (h, m, text, g))
            shown += 1
        e, n = wer(text, decode(by_lm, raw))
        errors += e
        words += n
    print("exact time %.1f %% (%d of %d), word error rate %.1f %% (general language model)" %
          (100.0 * exact / len(times), exact, len(times), 100.0 * errors / words))


if __name__ == "__main__":
    main()
