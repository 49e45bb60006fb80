/*
 * Turns a JSON description into a checked SynthPatch, or throws AudioError at the first problem
 * found. SynthPatch::FromJson works from the top down: ReadLayer reads clip layers and, through
 * ReadTrack, instrument layers, while ReadNote and ReadPitches turn notes into MIDI numbers.
 * Objects are read through an ObjectReader, which rejects unknown members and fetches each value
 * with a default and a range. Checks that span several members, such as the length limit and the
 * forced stereo flag, come last, once layers and tracks are filled in.
 */
#include "engine/audio/SynthPatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioError.h"

namespace Engine::Audio {

namespace {

using Json = nlohmann::json;

// Reads members of one JSON object, naming the file and JSON path in every error.
class ObjectReader {
 public:
  // Keeps references to the JSON and the file name, so both must outlive the reader; only the path
  // is stored by value.
  ObjectReader(const Json& json, const std::string& file, std::string path)
      : _json(json), _file(file), _path(std::move(path)) {
    if (!_json.is_object()) Fail(_path, "expected an object");
  }

  [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
    throw AudioError(_file, path, message);
  }
  std::string PathOf(const char* key) const { return _path + "/" + key; }
  const Json* Find(const char* key) const {
    const auto it = _json.find(key);
    return it == _json.end() ? nullptr : &*it;
  }

  // Every member must be one of `known`.
  void OnlyKeys(std::initializer_list<const char*> known) const {
    for (const auto& [key, value] : _json.items()) {
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) Fail(_path + "/" + key, "unknown member \"" + key + "\"");
    }
  }

  // A missing member returns the fallback without a range check, so a fallback may lie outside the
  // range: duration's -1 in ReadLayer, with a minimum of 0, means not given, and a file cannot
  // write it itself.
  float Number(const char* key, float fallback, float min, float max) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_number()) Fail(PathOf(key), "expected a number");
    const double value = v->get<double>();
    if (!std::isfinite(value) || value < min || value > max)
      Fail(PathOf(key),
           "expected a number from " + Format(min) + " to " + Format(max) + ", got " + v->dump());
    return float(value);
  }
  bool Bool(const char* key, bool fallback) const {
    const Json* v = Find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(PathOf(key), "expected true or false");
    return v->get<bool>();
  }
  // One of `names`; returns its index.
  int Choice(const char* key, std::initializer_list<const char*> names, int fallback) const {
    // The index may be cast to an enum, as ReadEnvelope does, so the names must then follow the
    // enum's order. A value that is not a string matches no name and ends in the error that lists
    // the choices.
    const Json* v = Find(key);
    if (!v) return fallback;
    std::string list;
    int index = 0;
    for (const char* name : names) {
      if (v->is_string() && v->get<std::string>() == name) return index;
      list += (index++ ? ", " : "") + std::string("\"") + name + "\"";
    }
    Fail(PathOf(key), "expected one of " + list + ", got " + v->dump());
  }
  const std::string& Path() const { return _path; }

 private:
  static std::string Format(float value) {
    // std::to_string gives six decimals: 20000 becomes "20000.000000", loses its zeros back to the
    // dot, then the dot. The zeros before the dot stay because trimming stops there.
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  const Json& _json;
  const std::string& _file;
  std::string _path;
};

constexpr float kMaxSeconds = 600.0f;
constexpr float kMaxHz = 20000.0f;
constexpr float kMaxClipSeconds = 120.0f;  // a clip lives in memory: 120 s of stereo 48 kHz is 46 MB

SynthEnvelope ReadEnvelope(const Json& json, const std::string& file, const std::string& path) {
  ObjectReader r(json, file, path);
  SynthEnvelope e;
  const int kind = r.Choice("type", {"flat", "adsr", "exponential"}, -1);
  if (kind < 0) r.Fail(path, "missing \"type\" (\"flat\", \"adsr\" or \"exponential\")");
  e.kind = SynthEnvelope::Kind(kind);
  // Each kind has its own member list, so a sustain on an exponential envelope is an error instead
  // of being ignored.
  switch (e.kind) {
    case SynthEnvelope::Kind::Flat:
      r.OnlyKeys({"type"});
      break;
    case SynthEnvelope::Kind::Adsr:
      r.OnlyKeys({"type", "attack", "decay", "sustain", "release"});
      e.attack = r.Number("attack", 0.005f, 0.0f, kMaxSeconds);
      e.decay = r.Number("decay", 0.0f, 0.0f, kMaxSeconds);
      e.sustain = r.Number("sustain", 1.0f, 0.0f, 1.0f);
      e.release = r.Number("release", 0.01f, 0.0f, kMaxSeconds);
      break;
    case SynthEnvelope::Kind::Exponential:
      r.OnlyKeys({"type", "attack", "decay"});
      e.attack = r.Number("attack", 0.002f, 0.0f, kMaxSeconds);
      if (!r.Find("decay")) r.Fail(path, "missing \"decay\" (time constant in seconds)");
      e.decay = r.Number("decay", 0.1f, 0.0005f, kMaxSeconds);
      break;
  }
  return e;
}

// instrument is true for layers played by a track: they may leave out frequency, since the note
// supplies it, and may not set their own start or duration.
SynthLayer ReadLayer(const Json& json, const std::string& file, const std::string& path, bool instrument) {
  ObjectReader r(json, file, path);
  SynthLayer l;
  const int kind = r.Choice("type", {"tone", "noise"}, -1);
  if (kind < 0) r.Fail(path, "missing \"type\" (\"tone\" or \"noise\")");
  l.kind = SynthLayer::Kind(kind);
  if (l.kind == SynthLayer::Kind::Tone) {
    r.OnlyKeys({"type", "wave", "frequency", "endFrequency", "ratio", "endRatio", "sweep", "vibrato",
                "lowPass", "lowPassEnd", "resonance", "highPass", "gain", "pan", "start", "duration",
                "envelope"});
    l.wave = SynthWave(r.Choice("wave", {"sine", "square", "triangle", "saw"}, 0));
    l.frequency = r.Number("frequency", 0.0f, 0.0f, kMaxHz);
    if (!instrument && l.frequency <= 0.0f) r.Fail(path, "a tone needs \"frequency\" (Hz, above 0)");
    l.endFrequency = r.Number("endFrequency", 0.0f, 0.0f, kMaxHz);
    l.ratio = r.Number("ratio", 1.0f, 0.001f, 64.0f);
    l.endRatio = r.Number("endRatio", 0.0f, 0.0f, 64.0f);
    l.exponentialSweep = r.Choice("sweep", {"linear", "exponential"}, 1) == 1;
    // The defaults of rate and depth count only when a vibrato object is present: {} gives 5 Hz
    // and 0.2 semitones, while leaving it out keeps both at 0.
    if (const Json* v = r.Find("vibrato")) {
      ObjectReader vr(*v, file, r.PathOf("vibrato"));
      vr.OnlyKeys({"rate", "depth"});
      l.vibratoRate = vr.Number("rate", 5.0f, 0.0f, 100.0f);
      l.vibratoDepth = vr.Number("depth", 0.2f, 0.0f, 24.0f);
    }
  } else {
    r.OnlyKeys({"type", "color", "lowPass", "lowPassEnd", "resonance", "highPass", "gain", "pan", "start",
                "duration", "envelope"});
    l.noise = SynthNoise(r.Choice("color", {"white", "pink", "brown"}, 0));
  }
  l.lowPass = r.Number("lowPass", 0.0f, 0.0f, kMaxHz);
  l.lowPassEnd = r.Number("lowPassEnd", 0.0f, 0.0f, kMaxHz);
  if (l.lowPassEnd > 0.0f && l.lowPass <= 0.0f)
    r.Fail(r.PathOf("lowPassEnd"), "needs \"lowPass\" to sweep from");
  l.resonance = r.Number("resonance", 0.707f, 0.1f, 20.0f);
  l.highPass = r.Number("highPass", 0.0f, 0.0f, kMaxHz);
  l.gain = r.Number("gain", 1.0f, 0.0f, 16.0f);
  l.pan = r.Number("pan", 0.0f, -1.0f, 1.0f);
  // Tests presence and not value, so even a start of 0 is refused here. When both are given, the
  // error points at start.
  if (instrument && (r.Find("start") || r.Find("duration")))
    r.Fail(r.PathOf(r.Find("start") ? "start" : "duration"),
           "instrument layers take their timing from the notes");
  l.start = r.Number("start", 0.0f, 0.0f, kMaxSeconds);
  l.duration = r.Number("duration", -1.0f, 0.0f, kMaxSeconds);
  if (const Json* v = r.Find("envelope")) l.envelope = ReadEnvelope(*v, file, r.PathOf("envelope"));
  return l;
}

// A pitch list: "C4", "C4+E4+G4", "-" / "rest", a MIDI number, an array of those, or null.
void ReadPitches(const Json& json, const std::string& file, const std::string& path,
                 std::vector<float>& out) {
  auto one = [&](const Json& v, const std::string& at) {
    float midi = 0.0f;
    if (v.is_number()) {
      midi = v.get<float>();
      // Negated so that NaN, which fails both comparisons, is refused too.
      if (!(midi >= 0.0f && midi <= 135.0f))
        throw AudioError(file, at, "expected a MIDI number from 0 to 135");
      out.push_back(midi);
      return;
    }
    if (!v.is_string()) throw AudioError(file, at, "expected a pitch name such as \"C4\" or a MIDI number");
    const std::string text = v.get<std::string>();
    if (text == "-" || text == "rest") return;
    std::size_t begin = 0;
    // The <= lets the loop run once more at the end of the text: "C4+" leaves an empty part after
    // the plus, which ParsePitchName rejects. A chord such as "C4+E4+G4" appends 60, 64 and 67.
    while (begin <= text.size()) {
      const std::size_t plus = text.find('+', begin);
      const std::string_view part =
          std::string_view(text).substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
      if (!ParsePitchName(part, midi))
        throw AudioError(
            file, at,
            "\"" + std::string(part) + "\" is not a pitch (expected e.g. \"C4\", \"F#5\", \"Bb3\")");
      out.push_back(midi);
      if (plus == std::string::npos) break;
      begin = plus + 1;
    }
  };
  if (json.is_null()) return;
  if (json.is_array()) {
    for (std::size_t i = 0; i < json.size(); ++i) one(json[i], path + "/" + std::to_string(i));
  } else {
    one(json, path);
  }
}

SynthNote ReadNote(const Json& json, const std::string& file, const std::string& path) {
  SynthNote note;
  if (json.is_string()) {
    // "PITCH" or "PITCH:BEATS"
    const std::string text = json.get<std::string>();
    const std::size_t colon = text.find(':');
    // Without a colon, npos makes substr take the whole text. Wrapping the part as a JSON string
    // reuses the chord and rest handling, but a number stays text: "60:1" is refused as a pitch
    // name.
    ReadPitches(Json(text.substr(0, colon)), file, path, note.pitches);
    if (colon != std::string::npos) {
      const std::string beats = text.substr(colon + 1);
      char* end = nullptr;
      note.beats = std::strtof(beats.c_str(), &end);
      // strtof stops at the first character it cannot use, so *end catches trailing text such as
      // "1x". The negated range also refuses NaN.
      if (beats.empty() || *end != '\0' || !(note.beats > 0.0f && note.beats <= 256.0f))
        throw AudioError(file, path, "\"" + beats + "\" is not a length in beats (above 0)");
    }
    return note;
  }
  // Anything but a string must be an object, so a bare number is refused. Without pitch the list
  // stays empty and the note is a rest.
  ObjectReader r(json, file, path);
  r.OnlyKeys({"pitch", "beats", "gain"});
  if (const Json* p = r.Find("pitch")) ReadPitches(*p, file, r.PathOf("pitch"), note.pitches);
  note.beats = r.Number("beats", 1.0f, 0.001f, 256.0f);
  note.gain = r.Number("gain", 1.0f, 0.0f, 16.0f);
  return note;
}

SynthTrack ReadTrack(const Json& json, const std::string& file, const std::string& path) {
  ObjectReader r(json, file, path);
  r.OnlyKeys({"instrument", "notes", "gain", "pan", "legato", "transpose"});
  SynthTrack track;
  track.gain = r.Number("gain", 1.0f, 0.0f, 16.0f);
  track.pan = r.Number("pan", 0.0f, -1.0f, 1.0f);
  track.legato = r.Number("legato", 0.9f, 0.01f, 1.0f);
  track.transpose = int(r.Number("transpose", 0.0f, -48.0f, 48.0f));
  const Json* instrument = r.Find("instrument");
  if (!instrument || !instrument->is_array() || instrument->empty())
    r.Fail(instrument ? r.PathOf("instrument") : path,
           "expected \"instrument\": a non-empty array of layers");
  for (std::size_t i = 0; i < instrument->size(); ++i)
    track.instrument.push_back(
        ReadLayer((*instrument)[i], file, r.PathOf("instrument") + "/" + std::to_string(i), true));
  const Json* notes = r.Find("notes");
  if (!notes || !notes->is_array() || notes->empty())
    r.Fail(notes ? r.PathOf("notes") : path, "expected \"notes\": a non-empty array");
  for (std::size_t i = 0; i < notes->size(); ++i)
    track.notes.push_back(ReadNote((*notes)[i], file, r.PathOf("notes") + "/" + std::to_string(i)));
  return track;
}

}  // namespace

// Equal temperament around A4: 69 gives 440 Hz, and 12 semitones more double it, so 81 gives 880
// Hz.
float MidiToFrequency(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

// Use midi only when this returns true: a name that parses but falls outside 0 to 135 has already
// overwritten it.
bool ParsePitchName(std::string_view text, float& midi) {
  if (text.size() < 2) return false;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = char(text[0] & ~0x20);                   // upper case
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  std::size_t i = 1;
  // Only the first character is the letter, so in "bb3" the second b is a flat. Accidentals add
  // up: "C##4" is 62.
  for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i) semitone += text[i] == '#' ? 1 : -1;
  if (i >= text.size()) return false;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size()) return false;
  int octave = 0;
  for (; i < text.size(); ++i) {
    // Testing octave before taking the next digit bounds it, so a long run of digits cannot
    // overflow the int.
    if (text[i] < '0' || text[i] > '9' || octave > 10) return false;
    octave = octave * 10 + (text[i] - '0');
  }
  if (negative) octave = -octave;
  // Octave -1 starts at 0, hence the + 1: "A4" is 5 * 12 + 9 = 69. An accidental may cross the
  // octave: "Cb4" is 60 - 1 = 59.
  midi = float((octave + 1) * 12 + semitone);
  return midi >= 0.0f && midi <= 135.0f;
}

float SynthPatch::Length() const {
  if (duration >= 0.0f) return duration;
  float longest = 0.0f;
  for (const SynthTrack& track : tracks) {
    float beats = 0.0f;
    for (const SynthNote& note : track.notes) beats += note.beats;
    // Eight beats at tempo 120 last 8 * 60 / 120 = 4 s. Releases after the last note are not
    // counted.
    longest = std::max(longest, beats * 60.0f / tempo);
  }
  return longest;
}

SynthPatch SynthPatch::FromJson(const nlohmann::json& json, std::string_view fileView) {
  const std::string file(fileView);
  ObjectReader r(json, file, "");
  r.OnlyKeys({"sampleRate", "duration", "gain", "normalize", "seed", "loop", "stereo", "crossfade", "tempo",
              "layers", "tracks"});
  SynthPatch patch;
  patch.sampleRate = int(r.Number("sampleRate", 44100.0f, 8000.0f, 96000.0f));
  patch.duration = r.Number("duration", -1.0f, 0.001f, kMaxSeconds);
  patch.gain = r.Number("gain", 1.0f, 0.0f, 16.0f);
  patch.normalize = r.Number("normalize", 0.0f, 0.0f, 1.0f);
  patch.seed = std::uint64_t(r.Number("seed", 1.0f, 0.0f, 4294967295.0f));
  patch.loop = r.Bool("loop", false);
  patch.stereo = r.Bool("stereo", false);
  patch.crossfade = r.Number("crossfade", 0.03f, 0.0f, 1.0f);
  patch.tempo = r.Number("tempo", 120.0f, 1.0f, 1000.0f);
  if (const Json* layers = r.Find("layers")) {
    if (!layers->is_array()) r.Fail("/layers", "expected an array of layers");
    for (std::size_t i = 0; i < layers->size(); ++i)
      patch.layers.push_back(ReadLayer((*layers)[i], file, "/layers/" + std::to_string(i), false));
  }
  if (const Json* tracks = r.Find("tracks")) {
    if (!tracks->is_array()) r.Fail("/tracks", "expected an array of tracks");
    for (std::size_t i = 0; i < tracks->size(); ++i)
      patch.tracks.push_back(ReadTrack((*tracks)[i], file, "/tracks/" + std::to_string(i)));
  }
  if (patch.layers.empty() && patch.tracks.empty()) r.Fail("", "a sound needs \"layers\" or \"tracks\"");
  // Layers do not add to Length, so without tracks there is nothing to take a length from.
  if (patch.tracks.empty() && patch.duration < 0.0f) r.Fail("", "missing \"duration\" (seconds)");
  // Runs after tracks and tempo are read, since Length needs both: 300 beats at tempo 120 make 150
  // s and are refused. A duration of 200 passes its own range and fails here.
  if (patch.Length() > kMaxClipSeconds)
    r.Fail(patch.duration >= 0.0f ? "/duration" : "/tracks",
           "a sound may last at most " + std::to_string(int(kMaxClipSeconds)) + " s");
  // Only ever switches stereo on, so a pan other than 0 on a layer or track overrides "stereo":
  // false.
  for (const SynthLayer& l : patch.layers) patch.stereo = patch.stereo || l.pan != 0.0f;
  for (const SynthTrack& t : patch.tracks) {
    patch.stereo = patch.stereo || t.pan != 0.0f;
    for (const SynthLayer& l : t.instrument) patch.stereo = patch.stereo || l.pan != 0.0f;
  }
  return patch;
}

}  // namespace Engine::Audio
