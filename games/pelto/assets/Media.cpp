/*
 * Makes the game's sounds, its music and its help page in memory. Each sound is computed as a
 * series of samples around -1..1, which ToWav() turns into a WAV file. The music goes through
 * TMidiWriter: tracks are added first, events are then put in by track number in whatever time
 * order suits the caller, and Build() sorts them and writes the MIDI file. Nothing is cached, so
 * every request computes its result anew.
 */
#include "Media.h"

#include <algorithm>
#include <cmath>

#include "audio/WavFile.h"

namespace pelto::media {

namespace {

// Samples per second, used both for the synthesis and in the WAV header; if the two differed,
// pitch and length would shift.
constexpr int kRate = 22050;

// Converts samples to 16-bit mono. A value of 1.0 becomes 30000, which leaves some headroom before
// the clamp acts at about 1.09.
std::vector<uint8_t> ToWav(const std::vector<double>& s) {
    std::vector<uint8_t> bytes;
    bytes.reserve(s.size() * 2);
    for (double v : s) {
        int x = std::clamp(int(std::lround(v * 30000)), -32768, 32767);
        // WAV samples are stored low byte first: 0.5 becomes 15000, or 0x3A98, written as 98 3A.
        // Negative values come out in two's complement.
        bytes.push_back(uint8_t(x & 0xFF));
        bytes.push_back(uint8_t((x >> 8) & 0xFF));
    }
    plat::WaveFormat f;
    f.channels = 1;
    f.sampleRate = kRate;
    f.bitsPerSample = 16;
    return plat::BuildWav(f, bytes);
}

// A small noise source that is the same on every build.
struct TNoise {
    uint32_t s = 22222;
    double Next() {
        // The unsigned overflow is intended: it is the modulus 2^32 of this linear congruential
        // generator.
        s = s * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat soonest in such a generator. The remaining 24
        // bits divided by 2^23 give 0 to just under 2, so the result lies in -1 up to but not
        // including 1.
        return double(s >> 8) / double(1 << 23) - 1.0;
    }
};

std::vector<double> Drop() {
    std::vector<double> out(size_t(kRate * 0.18));
    TNoise n;
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // Falls from 180 Hz to 90 Hz over the 0.18 seconds.
        double f = 180 - 500 * t;  // falling thud
        // The phase is summed step by step because the frequency changes; a sine of f * t would
        // sweep at a different rate.
        phase += 2 * M_PI * f / kRate;
        double env = std::exp(-t * 28);
        // The noise has a second decay of its own, so it colours the impact and is gone well
        // before the tone.
        out[i] = env * (0.8 * std::sin(phase) + 0.25 * n.Next() * std::exp(-t * 60));
    }
    return out;
}

std::vector<double> Rotate() {
    std::vector<double> out(size_t(kRate * 0.09));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // Steps up a fifth halfway through. The phase runs on across the step, so the wave does
        // not restart there.
        double f = t < 0.045 ? 880 : 1320;
        phase += 2 * M_PI * f / kRate;
        // The sign of the sine makes a square wave, which sounds harsher than the sine itself.
        out[i] = 0.5 * (std::sin(phase) > 0 ? 1 : -1) * std::exp(-t * 25);
    }
    return out;
}

std::vector<double> Move() {
    std::vector<double> out(size_t(kRate * 0.12));
    TNoise n;
    double lp = 0, phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double a = 0.05 + 0.5 * t / 0.12;  // opening filter: a swish
        // A one-pole low-pass filter: lp moves towards the noise by the share a. As a grows from
        // 0.05 to 0.55, more of the high frequencies get through.
        lp += a * (n.Next() - lp);
        phase += 2 * M_PI * (400 + 2400 * t) / kRate;
        // Half a sine period over the sound's length, so it starts and ends near silence without a
        // click. The 0.12 here and in the filter must match the length above.
        double env = std::sin(M_PI * t / 0.12);
        out[i] = env * (0.6 * lp + 0.2 * std::sin(phase));
    }
    return out;
}

// Five rising notes enter 0.05 seconds apart and ring on over one another.
std::vector<double> Disappear() {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
    std::vector<double> out(size_t(kRate * 0.45));
    for (size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        for (int k = 0; k < 5; ++k) {
            double s = t - k * 0.05;
            if (s < 0) continue;
            // The decay runs on s, the time since this note's own start, so each note enters at
            // full strength.
            double env = std::exp(-s * 9);
            v += env * (std::sin(2 * M_PI * notes[k] * s) + 0.3 * std::sin(4 * M_PI * notes[k] * s));
        }
        // The envelopes add up to most when the fifth note enters at 0.2 seconds, about 2.47. With
        // at most 1.3 for a tone and its octave, the factor 0.3 keeps the sum below 1, clear of
        // the clamp in ToWav().
        out[i] = 0.3 * v;
    }
    return out;
}

// Appends the low bytes of x, highest first, as MIDI files need: 96 in two bytes is 00 60.
void PutBe(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) v.push_back(uint8_t((x >> (8 * i)) & 0xFF));
}
// Writes a MIDI variable-length number, seven bits to a byte, with the top bit set on all but the
// last. The groups are collected from the low end and written in reverse: 384 is 3 * 128 + 0 and
// becomes 83 00. Zero still gives one byte, and five bytes hold any 32-bit value.
void PutVarLen(std::vector<uint8_t>& v, uint32_t x) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(x & 0x7F);
    while ((x >>= 7) != 0) buf[n++] = uint8_t(0x80 | (x & 0x7F));
    while (n > 0) v.push_back(buf[--n]);
}

}  // namespace

// An unknown name gives an empty vector; names must match exactly, case included.
std::vector<uint8_t> SoundFile(const std::string& name) {
    if (name == "drop.wav") return ToWav(Drop());
    if (name == "rotate.wav") return ToWav(Rotate());
    if (name == "move.wav") return ToWav(Move());
    if (name == "disapp.wav") return ToWav(Disappear());
    return {};
}

// Returns the index that the other methods take as track. Add() does not check it.
int TMidiWriter::AddTrack() {
    tracks_.emplace_back();
    return int(tracks_.size()) - 1;
}

void TMidiWriter::Add(int track, uint32_t tick, int order, std::vector<uint8_t> bytes) {
    // The class of the event outweighs the serial number, so at one tick all of class 0 come
    // before class 1, and equal classes keep their order of entry. A note end with serial 7 gets
    // 1000007 and a note start with serial 5 gets 2000005. This holds while the serial stays below
    // a million.
    tracks_[size_t(track)].push_back({tick, order * 1000000 + serial_++, std::move(bytes)});
}

// Takes microseconds per quarter note, of which the event stores 24 bits: 500000 is written as 07
// A1 20 and means 120 beats a minute.
void TMidiWriter::Tempo(int track, uint32_t tick, uint32_t us) {
    Add(track, tick, 0, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}

void TMidiWriter::TrackName(int track, const std::string& name) {
    std::vector<uint8_t> b{0xFF, 0x03};
    PutVarLen(b, uint32_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    Add(track, 0, 0, std::move(b));
}

void TMidiWriter::Program(int track, uint32_t tick, int ch, int program) {
    // Channels count from 0 and must stay within 0..15, since a larger number would alter the
    // upper half of the status byte. Data bytes must stay below 128.
    Add(track, tick, 0, {uint8_t(0xC0 | ch), uint8_t(program)});
}

void TMidiWriter::Controller(int track, uint32_t tick, int ch, int number, int value) {
    Add(track, tick, 0, {uint8_t(0xB0 | ch), uint8_t(number), uint8_t(value)});
}

// Enters the start and the end of a note together; Build() later moves the end to its place in
// time. At an equal tick the end sorts before a start, so a key struck again at once is not cut
// off by its previous note.
void TMidiWriter::Note(int track, uint32_t tick, int ch, int key, int velocity, uint32_t length) {
    Add(track, tick, 2, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(velocity)});
    Add(track, tick + length, 1, {uint8_t(0x80 | ch), uint8_t(key), 0});
}

std::vector<uint8_t> TMidiWriter::Build() const {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
    PutBe(out, 6, 4);
    // Format 1: the tracks play at the same time, not one after another.
    PutBe(out, 1, 2);
    PutBe(out, uint32_t(tracks_.size()), 2);
    PutBe(out, division_, 2);
    // Copies each track on purpose: Build() is const, and the sort must not touch the stored
    // events.
    for (auto events : tracks_) {
        std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t last = 0;
        for (const auto& e : events) {
            // MIDI stores the distance from the previous event, so ticks 0, 42 and 48 are written
            // as 0, 42 and 6. Without the sort above, the unsigned difference could wrap around.
            PutVarLen(body, e.tick - last);
            last = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        PutVarLen(body, 0);
        // The end-of-track event, which must close each track.
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk header carries the length of its data, which is why the track is gathered in
        // body first.
        PutBe(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Composes the theme from chord tables and melody patterns, one bar at a time. A quarter has 96
// ticks and a bar 384, so 30 bars are 11520 ticks, or 60 seconds at half a second per quarter.
std::vector<uint8_t> ThemeMidi() {
    // 120 beats a minute, 30 bars of 4/4: one minute. A minor, two sections.
    constexpr uint32_t Q = 96, BAR = 4 * Q;
    TMidiWriter w(Q);
    const int meta = w.AddTrack(), mel = w.AddTrack(), bass = w.AddTrack(), drums = w.AddTrack(), pad = w.AddTrack();
    w.TrackName(meta, "Pelto 2000");
    // The tempo stands in the first track, where format 1 expects it, and applies to all tracks.
    w.Tempo(meta, 0, 500000);
    w.TrackName(mel, "Melody");
    w.Program(mel, 0, 0, 73);  // flute
    w.Controller(mel, 0, 0, 7, 100);
    w.TrackName(bass, "Bass");
    w.Program(bass, 0, 1, 33);  // fingered bass
    w.Controller(bass, 0, 1, 7, 110);
    w.TrackName(pad, "Strings");
    w.Program(pad, 0, 2, 48);  // string ensemble
    w.Controller(pad, 0, 2, 7, 60);
    w.TrackName(drums, "Drums");

    // Chord roots (MIDI keys) and chord tones per bar.
    struct Chord {
        int root;
        int third, fifth;
    };
    const Chord Am{57, 60, 64}, F{53, 57, 60}, C{48, 52, 55}, G{55, 59, 62}, Dm{50, 53, 57}, E{52, 56, 59};
    const Chord sectionA[8] = {Am, F, C, G, Am, F, G, E};
    const Chord sectionB[8] = {Dm, Am, F, C, Dm, Am, E, E};
    // Melody motifs in eighths: scale steps above the chord's third (-1 = rest).
    const int motifA[4][8] = {{0, -1, 2, 4, 2, 0, -1, -1},
                              {4, 4, 2, 0, 2, -1, 0, -1},
                              {0, 2, 4, 7, 4, 2, 0, -1},
                              {2, -1, 0, -1, -2, 0, -1, -1}};
    const int motifB[4][8] = {{7, -1, 4, -1, 2, 4, 7, -1},
                              {9, 7, 4, -1, 2, -1, 0, -1},
                              {4, 2, 0, 2, 4, 7, 9, -1},
                              {7, -1, -1, 4, 2, -1, -1, -1}};
    // Step 4 is 7 semitones, so over A minor, whose third is key 60, the melody plays 60 + 12 + 7
    // = 79. The table ends at step 10, and the patterns go up to 9. A negative step gives -2; the
    // rest value -1 is filtered out before the call.
    auto semis = [](int step) {  // steps of the natural minor scale, from the third
        static const int up[] = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17};
        return step >= 0 ? up[step] : -2;
    };
    const char* form = "AABBAAB";  // bars: 7 x 4 ... cut at 30
    uint32_t bar = 0;
    for (int part = 0; form[part] && bar < 30; ++part) {
        const bool b = form[part] == 'B';
        for (int k = 0; k < 4 && bar < 30; ++k, ++bar) {
            // Even parts use the first four chords of their section, odd parts the last four. The
            // second A part thus plays Am, F, G, E, while the melody pattern depends on k alone.
            const Chord& ch = (b ? sectionB : sectionA)[(part % 2) * 4 + k];
            const uint32_t t0 = bar * BAR;
            // Melody an octave above the chord.
            const int* m = (b ? motifB : motifA)[k];
            for (int e = 0; e < 8; ++e)
                if (m[e] != -1) {
                    // A note followed by a rest is held through the first eighth of it. An eighth
                    // is 48 ticks, so after the 6 ticks taken off below, notes last 42 or 90. The
                    // bar's last eighth does not look into the next bar.
                    int len = (e + 1 < 8 && m[e + 1] == -1) ? 2 : 1;
                    // Notes on the beat are struck at 96, those between at 84.
                    w.Note(mel, t0 + uint32_t(e) * Q / 2, 0, ch.third + 12 + semis(m[e]), 96 - (e % 2) * 12,
                           uint32_t(len) * Q / 2 - 6);
                }
            // Bass: root, fifth and octave in a walking eighth pattern.
            const int bassKeys[8] = {ch.root - 12, ch.root - 12, ch.fifth - 24, ch.root - 12,
                                     ch.root,      ch.root - 12, ch.fifth - 24, ch.third - 24};
            // Each note ends 8 ticks before the next eighth, so repeated root notes are heard
            // apart.
            for (int e = 0; e < 8; ++e)
                w.Note(bass, t0 + uint32_t(e) * Q / 2, 1, bassKeys[e], e % 2 ? 80 : 100, Q / 2 - 8);
            // Strings hold the chord.
            w.Note(pad, t0, 2, ch.root, 55, BAR - 10);
            // Held for 374 of the bar's 384 ticks, so a key shared with the next chord is released
            // before it is struck again.
            w.Note(pad, t0, 2, ch.third, 55, BAR - 10);
            w.Note(pad, t0, 2, ch.fifth, 55, BAR - 10);
            // Drums: kick, snare, closed hi-hat; a crash at each section start, a fill in its last bar.
            for (int e = 0; e < 8; ++e) {
                const uint32_t t = t0 + uint32_t(e) * Q / 2;
                // Channel 9, counted from 0, is the General MIDI percussion channel. There the key
                // selects the instrument, so this track needs no Program() call.
                w.Note(drums, t, 9, 42, e % 2 ? 60 : 80, Q / 4);
                if (e == 0 || e == 5) w.Note(drums, t, 9, 36, 110, Q / 4);
                if (e == 2 || e == 6) w.Note(drums, t, 9, 38, 100, Q / 4);
            }
            if (k == 0) w.Note(drums, t0, 9, 49, 100, Q);
            // Four sixteenths on the last beat, at ticks 288, 312, 336 and 360 of the bar,
            // alternating between keys 45 and 48.
            if (k == 3)
                for (int s = 0; s < 4; ++s) w.Note(drums, t0 + 3 * Q + uint32_t(s) * Q / 4, 9, 45 + s % 2 * 3, 90, Q / 4);
        }
    }
    // The loop ends exactly at one minute.
    w.Controller(meta, 30 * BAR, 0, 123, 0);
    return w.Build();
}

// Returns the whole page, in English and German, as one raw string. The text must not contain a
// closing parenthesis directly followed by a double quote, as that pair ends the literal. Umlauts
// are written as character entities, which keeps the page plain ASCII.
std::string HelpPage() {
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Pelto 2000</title>
<style>body{font-family:sans-serif;max-width:44em;margin:2em auto;line-height:1.4}
h1{color:#603090}table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 8px}</style></head>
<body>
<h1>Pelto 2000</h1>
<p><a href="#en">English</a> | <a href="#de">Deutsch</a></p>
<h2 id="en">How to play</h2>
<p>Blocks of one to four coloured cells fall into the well. Move them left and right, rotate the order of
their colours, turn them between lying and standing (in the mode <em>Allow rotation</em>) and drop them.
Whenever three or more cells of one colour line up &ndash; across, down or diagonally &ndash; they vanish,
the cells above fall into the gap, and the search starts again. The game ends when a new block cannot enter.</p>
<table><tr><th>Key</th><th>Action</th></tr>
<tr><td>Left / Right arrow</td><td>move the block</td></tr>
<tr><td>Up arrow</td><td>rotate the colours</td></tr>
<tr><td>Space</td><td>turn the block</td></tr>
<tr><td>Down arrow</td><td>drop the block</td></tr>
<tr><td>F2 / F3 / F1</td><td>new game / pause / help</td></tr></table>
<h3>Scoring</h3>
<p>Each vanishing cell gives 10 points across, 11 diagonally and 9 downwards, plus 25 per cell less 60 per
clearing pass. Chains of passes after one landing count their cells again. Every 16 clearing passes the level
rises and the blocks fall faster, up to level 12. Dropping a block gives one point per row.</p>
<h3>Options</h3>
<p>The Options menu sets the control keys, the look of the cells, the backgrounds of the well and the window,
the music, the sounds and the cell size. The high-score list keeps five scores for each number of cells.</p>
<h2 id="de">Spielanleitung</h2>
<p>Steine aus ein bis vier farbigen Segmenten fallen in den Schacht. Sie k&ouml;nnen sie nach links und
rechts schieben, die Farben durchwechseln, sie im Modus <em>Mit Rotation</em> drehen und fallen lassen.
Sobald drei oder mehr gleiche Farben waagrecht, senkrecht oder diagonal in einer Reihe liegen, verschwinden
sie; die Steine dar&uuml;ber rutschen nach. Das Spiel endet, wenn kein neuer Stein mehr hineinpasst.</p>
<table><tr><th>Taste</th><th>Wirkung</th></tr>
<tr><td>Pfeil links / rechts</td><td>Stein verschieben</td></tr>
<tr><td>Pfeil hoch</td><td>Farbe wechseln</td></tr>
<tr><td>Leertaste</td><td>Stein drehen</td></tr>
<tr><td>Pfeil runter</td><td>Stein fallen lassen</td></tr>
<tr><td>F2 / F3 / F1</td><td>Neues Spiel / Pause / Hilfe</td></tr></table>
<p>Alle 16 Abr&auml;umrunden steigt der Level, bis Level 12.</p>
<p><a href="https://pelto.morvenholt.example/">pelto.morvenholt.example</a></p>
</body></html>
)";
}

}  // namespace pelto::media
