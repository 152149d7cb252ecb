#!/usr/bin/python3
"""How joined clips sound beside one synthesis of the same words: for one
language, 60 times of day spoken with `zuno-voice say -o`, measured for
length against the engine speaking the whole phrase at once, silence at
each join, the pitch step at each join, loudness of the clips and clipping;
for English also what pocketsphinx hears (bench/intelligibility's decoders).

  prosody.py measure --tool zuno-voice --lang en --type En --out en.json [--asr]
  prosody.py report --csv languages.csv --rows utterances.csv en.json de.json ...
"""
import argparse
import csv
import json
import os
import shutil
import statistics
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "intelligibility"))
import score  # noqa: E402  (read_table, signal_checks, clips_of, decoder, decode, wer)

SILENCE_DB = -40.0  # below the utterance's loudest 10 ms, as the clip trimmer counts silence
EDGE_MS = 35.0      # the stretch of voicing at each side of a join whose pitch is compared
VOICED_NCCF = 0.5   # autocorrelation peak that counts a frame as voiced (Praat: 0.45)
VOICED_DB = -30.0   # and no quieter than this below the clip's loudest frame
RANGE_ST = 8.0      # edges are looked for this far either side of the voice's median F0

# Words a listener cannot tell apart: folded before counting errors.
HOMOPHONES = {"for": "four", "fore": "four", "to": "two", "too": "two", "o": "oh", "ate": "eight", "won": "one"}


def sample_times():
    """60 times of day, each minute once, every hour of both halves of the
    day five times over: every clip of the four types is spoken. None of
    them is in bench/intelligibility's sample, so the recogniser figures
    are on times no voice was tuned on."""
    return [((7 * m + 9) % 24, m) for m in range(60)]


def read_wav(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1, path
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def moving_rms(x, n):
    """RMS of the n samples centred on each sample."""
    n = max(1, n)
    c = np.concatenate(([0.0], np.cumsum(x * x)))
    lo = np.clip(np.arange(len(x)) - n // 2, 0, len(x))
    hi = np.clip(lo + n, 0, len(x))
    return np.sqrt((c[hi] - c[lo]) / np.maximum(hi - lo, 1))


def silence_mask(x, rate):
    loudest = moving_rms(x, int(0.010 * rate)).max()
    return moving_rms(x, int(0.005 * rate)) < loudest * 10 ** (SILENCE_DB / 20)


def sound_span_ms(x, rate):
    """First to last sound, by the same rule as the silence at joins."""
    loud = np.flatnonzero(~silence_mask(x, rate))
    return 1000.0 * (loud[-1] - loud[0] + 1) / rate if len(loud) else 0.0


def sound_rms_db(x, rate):
    """RMS (dBFS) of the clip's sound alone: what a listener hears as its
    loudness, not diluted by margins, closures or the pause after it."""
    loud = x[~silence_mask(x, rate)]
    return score.db(np.sqrt(np.mean(loud * loud)) / 32768) if len(loud) else -200.0


def silence_at(mask, b, rate):
    """Length (ms) of the silent run at the boundary at sample b. The mask's
    5 ms window sees sound 2.5 ms early at each end of a gap, so a run within
    that of b counts, and the run is given back those 5 ms."""
    half = int(0.0025 * rate)
    near = [k for k in range(max(0, b - half), min(len(mask), b + half)) if mask[k]]
    if not near:
        return 0.0
    lo = hi = min(near, key=lambda k: abs(k - b))
    while lo > 0 and mask[lo - 1]:
        lo -= 1
    while hi < len(mask) and mask[hi]:
        hi += 1
    return 1000.0 * (hi - lo + 2 * half) / rate


def low_pass(x, rate, hz=1000.0):
    """Windowed-sinc low pass: the harmonics that carry the pitch, without
    the formants and frication that blur a period's likeness."""
    n = int(0.004 * rate) | 1
    t = np.arange(n) - n // 2
    h = np.sinc(2 * hz / rate * t) * np.hamming(n)
    return np.convolve(x, h / h.sum(), "same")


def frames(x, rate, fmin, fmax, near=0.9):
    """Per 5 ms frame of the low-passed clip: start (s), RMS, best
    normalised autocorrelation and the F0 it gives. 20 ms compared with
    itself shifted by one period (NCCF, as RAPT): periods up to 1/fmin fit
    without a longer window."""
    x = low_pass(x, rate)
    w, hop = int(0.020 * rate), int(0.005 * rate)
    tmin, tmax = max(2, int(rate / fmax)), int(rate / fmin) + 1
    out = []
    for start in range(0, len(x) - w - tmax, hop):
        seg = x[start:start + w + tmax]
        ref = seg[:w]
        e0 = float(ref @ ref)
        if e0 <= 0:
            out.append((start / rate, 0.0, 0.0, 0.0))
            continue
        c = np.correlate(seg, ref, "valid")
        cs = np.concatenate(([0.0], np.cumsum(seg * seg)))
        et = cs[w:w + tmax + 1] - cs[:tmax + 1]
        r = c / np.sqrt(e0 * np.maximum(et, 1e-9))
        band = r[tmin:tmax]
        # Only lags past the first fall below zero: before it the frame is
        # still like itself (low-passed noise, a formant ringing), not a
        # period later.
        neg = np.flatnonzero(r < 0)
        first = max(1, (neg[0] if len(neg) else tmax) - tmin + 1)
        peaks = [i for i in range(first, len(band) - 1) if band[i] >= band[i - 1] and band[i] >= band[i + 1]]
        best = max((band[i] for i in peaks), default=0.0)
        if best <= 0:
            out.append((start / rate, np.sqrt(e0 / w), 0.0, 0.0))
            continue
        # The shortest period that nearly matches the best: a peak at two
        # periods is as good as one at one period, and would halve F0.
        i = min(p for p in peaks if band[p] >= near * best)
        a, b, cc = band[i - 1], band[i], band[i + 1]
        shift = 0.5 * (a - cc) / (a - 2 * b + cc) if (a - 2 * b + cc) != 0 else 0.0
        out.append((start / rate, np.sqrt(e0 / w), float(b), rate / (tmin + i + shift)))
    return out


def onset_f0(x, rate, fmin, fmax):
    """F0 (Hz) of the first EDGE_MS of voicing: median over the voiced frames
    that start there. Voicing begins with three voiced frames in a row whose
    pitches agree within a semitone (noise repeats by chance, not steadily).
    None when the clip has no such stretch."""
    f = frames(x, rate, fmin, fmax)
    if not f:
        return None
    top = max(e for _, e, _, _ in f)
    voiced = [e >= top * 10 ** (VOICED_DB / 20) and r >= VOICED_NCCF for _, e, r, _ in f]
    for i in range(len(f) - 2):
        run_ = [f[j][3] for j in range(i, i + 3) if voiced[j]]
        if len(run_) == 3 and 12 * np.log2(max(run_) / min(run_)) <= 1.0:
            t0 = f[i][0]
            got = [f[j][3] for j in range(i, len(f)) if f[j][0] < t0 + EDGE_MS / 1000 and voiced[j]]
            return statistics.median(got)
    return None


class Edges:
    """The pitch where each clip's voicing begins and ends, found once a
    clip, within RANGE_ST of the voice's median F0. espeak-ng's voices
    often repeat a period's shape only every other period, so a lag of two
    periods can match better than one: the median is taken favouring short
    periods, and the range keeps each edge off the octave below."""

    def __init__(self, folder):
        self.folder, self.cache = folder, {}
        pitches = []
        for name in sorted(os.listdir(folder)):
            if name.endswith(".wav"):
                rate, x = read_wav(os.path.join(folder, name))
                f = frames(x, rate, 50, 500, near=0.75)
                top = max((e for _, e, _, _ in f), default=0)
                pitches += [f0 for _, e, r, f0 in f if r >= 0.85 and e >= top * 10 ** (VOICED_DB / 20)]
        self.median = statistics.median(pitches) if pitches else 150.0
        self.fmin, self.fmax = self.median * 2 ** (-RANGE_ST / 12), self.median * 2 ** (RANGE_ST / 12)

    def __call__(self, clip, x, rate):
        if clip not in self.cache:
            # The end is the onset of the clip played backwards.
            self.cache[clip] = (onset_f0(x, rate, self.fmin, self.fmax),
                                onset_f0(x[::-1].copy(), rate, self.fmin, self.fmax))
        return self.cache[clip]


def written(lang, words):
    """The clips' words as a writer would put the phrase to one synthesis:
    German compounds whole ("fünfund zwanzig" is "fünfundzwanzig"), Italian
    tens and units as one word with the elision ("venti otto" is
    "ventotto"), Japanese without spaces."""
    if lang == "ja":
        return "".join(w.replace(" ", "") for w in words)
    out = []
    tens = ("venti", "trenta", "quaranta", "cinquanta")
    units = ("uno", "una", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove")
    for w in words:
        if out and lang == "de" and out[-1].lower().endswith("und"):
            out[-1] += w
        elif out and lang == "it" and out[-1].split()[-1] in tens and w in units:
            w = "tré" if w == "tre" else w
            out[-1] = out[-1][:-1] + w if w[0] in "aeiou" else out[-1] + w
        else:
            out.append(w)
    return " ".join(out)


def one_synthesis(table, text, path):
    engine = table.get("engine", "espeak-ng")
    if engine == "flite":
        score.run(["flite", "-voice", table["voice"], "-t", text, "-o", path])
    else:
        cmd = ["espeak-ng", "-v", table["voice"], "-w", path]
        if "rate" in table:
            cmd += ["-s", table["rate"]]
        score.run(cmd + [text])
    return read_wav(path)


def table_of(tool, lang):
    """The table `make --lang` reads: the copy beside the tool, else the source."""
    here = os.path.join(os.path.dirname(tool), "..", "share", "zuno-data", "tables", lang + ".txt")
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "voices", lang + ".txt")
    return os.path.normpath(here if os.path.exists(here) else src)


def fold(text):
    return " ".join(HOMOPHONES.get(w, w) for w in text.split())


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def measure(a):
    work = tempfile.mkdtemp(prefix="zuno-prosody-%s-" % a.lang)
    try:
        summary = measure_in(a, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    with open(a.out, "w") as f:
        json.dump(summary, f, ensure_ascii=False)


def measure_in(a, work):
    table_path = table_of(a.tool, a.lang)
    table = score.read_table(table_path)
    folder = os.path.join(work, "voice")
    score.run([a.tool, "make", folder, "--type", a.type, "--lang", a.lang])
    rms, _, clipped_clips = score.signal_checks(folder, None)
    heard = {}
    for c in rms:
        rate, x = read_wav(os.path.join(folder, c))
        heard[c] = sound_rms_db(x, rate)
    edges = Edges(folder)

    rows, spoken = [], set()
    asr = None
    if a.asr:
        phrases = {" ".join(table[c[:-4]] for c in score.clips_of(a.tool, folder, a.type, h, m, work)).lower()
                   for h in range(1, 13) for m in range(60)}
        grammar = os.path.join(work, "times.jsgf")
        with open(grammar, "w") as g:
            g.write("#JSGF V1.0;\ngrammar times;\npublic <time> = %s;\n" %
                    " | ".join("( %s )" % p for p in sorted(phrases)))
        asr = (score.decoder({"-jsgf": grammar}), score.decoder({"-lm": score.MODEL + "/en-us.lm.bin"}))

    for h, m in sample_times():
        hhmm = "%02d:%02d" % (h, m)
        wav = os.path.join(work, "t.wav")
        out = score.run([a.tool, "say", folder, "--type", a.type, hhmm, "-o", wav]).stdout
        clips = out.split(":", 2)[2].split()
        spoken.update(clips)
        rate, x = read_wav(wav)
        parts = [read_wav(os.path.join(folder, c))[1] for c in clips]
        if sum(len(p) for p in parts) != len(x):
            sys.exit("%s: the utterance is not its clips end to end; joins cannot be placed" % hhmm)
        bounds = np.cumsum([len(p) for p in parts])[:-1]
        words = [table[c[:-4]] for c in clips]
        text = written(a.lang, words)
        rrate, rx = one_synthesis(table, text, os.path.join(work, "ref.wav"))
        joined_ms, ref_ms = sound_span_ms(x, rate), sound_span_ms(rx, rrate)

        mask = silence_mask(x, rate)
        silences = [silence_at(mask, int(b), rate) for b in bounds]
        ends = [edges(c, p, rate) for c, p in zip(clips, parts)]
        steps = []
        for i in range(len(clips) - 1):
            f_end, f_start = ends[i][1], ends[i + 1][0]
            steps.append(12 * np.log2(f_start / f_end) if f_end and f_start else None)
        levels = [heard[c] for c in clips]
        row = {
            "lang": a.lang, "type": a.type, "time": hhmm, "clips": " ".join(clips), "said": text,
            "joined_ms": round(joined_ms, 1), "one_synthesis_ms": round(ref_ms, 1),
            "ratio": round(joined_ms / ref_ms, 3) if ref_ms else "",
            "join_silence_ms": ";".join("%.1f" % s for s in silences),
            "pitch_step_st": ";".join("" if s is None else "%.2f" % s for s in steps),
            "sound_rms_spread_db": round(max(levels) - min(levels), 2),
            "clipped_samples": int(np.sum(np.abs(x) >= 32767)),
            "max_join_step_lsb": int(max((abs(x[b] - x[b - 1]) for b in bounds), default=0)),
        }
        if asr:
            ref_words = " ".join(words).lower()
            raw16 = os.path.join(work, "t.raw")
            # As bench/intelligibility hears it: 16 kHz, silence around it.
            score.run(["sox", wav, "-r", "16000", "-b", "16", "-c", "1", "-e", "signed-integer", "-t", "raw", raw16,
                       "pad", "0.3", "0.3"])
            raw = open(raw16, "rb").read()
            g, free = score.decode(asr[0], raw), score.decode(asr[1], raw)
            e, n = score.wer(ref_words, free)
            ef, _ = score.wer(fold(ref_words), fold(free))
            row.update({"heard_grammar": g, "exact": int(g == ref_words), "heard_free": free,
                        "words": n, "free_errors": e, "folded_errors": ef})
        rows.append(row)

    allclips = {n for n in os.listdir(folder) if n.endswith(".wav")}
    if spoken != allclips:
        sys.exit("%s: the sample misses clips %s" % (a.lang, sorted(allclips - spoken)))

    ratios = [r["ratio"] for r in rows if r["ratio"] != ""]
    sil = [float(s) for r in rows for s in r["join_silence_ms"].split(";") if s]
    st = [float(s) for r in rows for s in r["pitch_step_st"].split(";") if s]
    joins = sum(len(r["clips"].split()) - 1 for r in rows)
    spread = [r["sound_rms_spread_db"] for r in rows]
    summary = {
        "lang": a.lang, "type": a.type, "table": table_path, "utterances": len(rows), "joins": joins,
        "engine": "%s %s" % (table.get("engine", "espeak-ng"), table["voice"]),
        "ratio_median": median(ratios), "ratio_max": max(ratios),
        "joined_ms_median": median([r["joined_ms"] for r in rows]),
        "one_synthesis_ms_median": median([r["one_synthesis_ms"] for r in rows]),
        "silence_ms_median": median(sil), "silence_ms_max": max(sil, default=float("nan")),
        "pitch_step_st_median": median(st), "pitch_step_abs_st_median": median([abs(s) for s in st]),
        "pitch_step_abs_st_max": max((abs(s) for s in st), default=float("nan")), "pitch_joins": len(st),
        "voice_f0_hz": edges.median,
        "utterance_spread_db_median": median(spread), "utterance_spread_db_max": max(spread),
        "folder_spread_db": max(rms.values()) - min(rms.values()),
        "folder_sound_spread_db": max(heard.values()) - min(heard.values()),
        "clipped_samples": sum(r["clipped_samples"] for r in rows), "clipped_clips": len(clipped_clips),
        "max_join_step_lsb": max(r["max_join_step_lsb"] for r in rows),
    }
    if asr:
        words = sum(r["words"] for r in rows)
        summary.update({"exact_pct": 100.0 * sum(r["exact"] for r in rows) / len(rows),
                        "free_wer_pct": 100.0 * sum(r["free_errors"] for r in rows) / words,
                        "folded_wer_pct": 100.0 * sum(r["folded_errors"] for r in rows) / words})
    return {"summary": summary, "rows": rows}


# What the table shows, one line a measure: (label, format, summary keys).
LINES = [
    ("voice", "{}", ["engine"]),
    ("duration joined / one synthesis, median (max)", "x {:.2f} ({:.2f})", ["ratio_median", "ratio_max"]),
    ("  joined / one synthesis ms, medians", "{:.0f} / {:.0f}", ["joined_ms_median", "one_synthesis_ms_median"]),
    ("silence per join ms, median (max)", "{:.0f} ({:.0f})", ["silence_ms_median", "silence_ms_max"]),
    ("pitch step at joins st, median signed", "{:+.1f}", ["pitch_step_st_median"]),
    ("pitch step at joins st, median |step| (max)", "{:.1f} ({:.1f})", ["pitch_step_abs_st_median", "pitch_step_abs_st_max"]),
    ("  joins with pitch both sides / all", "{} / {}", ["pitch_joins", "joins"]),
    ("loudness spread in utterance dB, median (max)", "{:.1f} ({:.1f})",
     ["utterance_spread_db_median", "utterance_spread_db_max"]),
    ("loudness spread of all clips dB, sound / whole", "{:.1f} / {:.1f}",
     ["folder_sound_spread_db", "folder_spread_db"]),
    ("clipped samples / clipped clips", "{} / {}", ["clipped_samples", "clipped_clips"]),
    ("largest step at a join, LSB", "{}", ["max_join_step_lsb"]),
    ("exact time, grammar %", "{:.1f}", ["exact_pct"]),
    ("free WER %", "{:.1f}", ["free_wer_pct"]),
    ("free WER, homophones folded %", "{:.1f}", ["folded_wer_pct"]),
]


def report(a):
    runs = [json.load(open(p)) for p in a.results]
    sums = [r["summary"] for r in runs]
    cells = [[label] + [fmt.format(*[s[k] for k in keys]) if all(k in s for k in keys) else "-" for s in sums]
             for label, fmt, keys in LINES]
    head = ["measure (60 times)"] + ["%s (%s)" % (s["lang"], s["type"]) for s in sums]
    width = [max(len(row[i]) for row in cells + [head]) for i in range(len(head))]
    for row in [head, ["-" * w for w in width]] + cells:
        print("  ".join(c.ljust(width[i]) if i == 0 else c.rjust(width[i]) for i, c in enumerate(row)))
    keys = list(dict.fromkeys(k for s in sums for k in s))
    with open(a.csv, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=keys)
        w.writeheader()
        w.writerows({k: round(v, 3) if isinstance(v, float) else v for k, v in s.items()} for s in sums)
    rows = [row for r in runs for row in r["rows"]]
    fields = list(dict.fromkeys(k for row in rows for k in row))
    with open(a.rows, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        w.writerows(rows)


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    m = sub.add_parser("measure")
    m.add_argument("--tool", required=True)
    m.add_argument("--lang", required=True)
    m.add_argument("--type", required=True)
    m.add_argument("--out", required=True)
    m.add_argument("--asr", action="store_true")
    r = sub.add_parser("report")
    r.add_argument("--csv", required=True, help="one line a language")
    r.add_argument("--rows", required=True, help="one line an utterance")
    r.add_argument("results", nargs="+")
    a = ap.parse_args()
    measure(a) if a.cmd == "measure" else report(a)


if __name__ == "__main__":
    main()
