// Read leniently where SigMF allows (unknown fields and namespaces are ignored), strictly
// where a mistake would shift every later sample's time or frequency.
#include "sdr/sigmf_meta.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zelvoran::sdr {
namespace {

using nlohmann::json;

constexpr const char* kVersion = "1.0.0";

bool ReadNumber(const json& object, const char* key, double& value, std::string& error,
                bool required) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) error = std::string("no ") + key;
    return !required;
  }
  if (!it->is_number()) {
    error = std::string(key) + " is not a number";
    return false;
  }
  value = it->get<double>();
  return true;
}

bool ReadIndex(const json& object, const char* key, uint64_t& value, std::string& error,
               bool required) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) error = std::string("no ") + key;
    return !required;
  }
  if (!it->is_number_unsigned()) {
    error = std::string(key) + " is not a whole number of samples";
    return false;
  }
  value = it->get<uint64_t>();
  return true;
}

std::string ReadText(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ReadGlobal(const json& global, SigmfMeta& meta, std::string& error) {
  const std::string datatype = ReadText(global, "core:datatype");
  const auto format = ParseSampleFormat(datatype);
  if (!format) {
    error = datatype.empty() ? "no core:datatype"
                             : "data type " + datatype + " is not cf32_le, ci16_le or cu8";
    return false;
  }
  meta.format = *format;
  if (!ReadNumber(global, "core:sample_rate", meta.sampleRate, error, true)) return false;
  if (!(meta.sampleRate > 0)) {
    error = "core:sample_rate must be above 0";
    return false;
  }
  double channels = 1;
  if (!ReadNumber(global, "core:num_channels", channels, error, false)) return false;
  if (channels != 1) {
    error = "only one channel is read, the recording has " + global.at("core:num_channels").dump();
    return false;
  }
  meta.description = ReadText(global, "core:description");
  meta.hardware = ReadText(global, "core:hw");
  meta.recorder = ReadText(global, "core:recorder");
  return true;
}

bool ReadCapture(const json& entry, SigmfCapture& capture, std::string& error) {
  if (!ReadIndex(entry, "core:sample_start", capture.sampleStart, error, true) ||
      !ReadNumber(entry, "core:frequency", capture.frequencyHz, error, true)) {
    return false;
  }
  const auto it = entry.find("core:datetime");
  if (it == entry.end()) return true;
  if (!it->is_string() || !(capture.datetime = ParseIsoTime(it->get<std::string>()))) {
    error = "core:datetime " + it->dump() + " is not an ISO 8601 UTC time";
    return false;
  }
  return true;
}

bool ReadAnnotation(const json& entry, SigmfAnnotation& annotation, std::string& error) {
  if (!ReadIndex(entry, "core:sample_start", annotation.sampleStart, error, true) ||
      !ReadIndex(entry, "core:sample_count", annotation.sampleCount, error, false)) {
    return false;
  }
  double edge = 0;
  if (entry.contains("core:freq_lower_edge")) {
    if (!ReadNumber(entry, "core:freq_lower_edge", edge, error, true)) return false;
    annotation.freqLowerHz = edge;
  }
  if (entry.contains("core:freq_upper_edge")) {
    if (!ReadNumber(entry, "core:freq_upper_edge", edge, error, true)) return false;
    annotation.freqUpperHz = edge;
  }
  annotation.label = ReadText(entry, "core:label");
  annotation.comment = ReadText(entry, "core:comment");
  return true;
}

template <typename Entry, typename Reader>
bool ReadList(const json& doc, const char* key, std::vector<Entry>& into, Reader read,
              std::string& error) {
  const auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_array()) {
    error = std::string(key) + " is not a list";
    return false;
  }
  for (const json& entry : *it) {
    Entry e;
    if (!entry.is_object() || !read(entry, e, error)) {
      error = std::string(key) + " entry " + std::to_string(into.size()) + ": " +
              (error.empty() ? "not an object" : error);
      return false;
    }
    into.push_back(e);
  }
  return true;
}

json CaptureJson(const SigmfCapture& c) {
  json entry = {{"core:sample_start", c.sampleStart}, {"core:frequency", c.frequencyHz}};
  if (c.datetime) entry["core:datetime"] = IsoTimeText(*c.datetime, 9);
  return entry;
}

json AnnotationJson(const SigmfAnnotation& a) {
  json entry = {{"core:sample_start", a.sampleStart}, {"core:sample_count", a.sampleCount}};
  if (a.freqLowerHz) entry["core:freq_lower_edge"] = *a.freqLowerHz;
  if (a.freqUpperHz) entry["core:freq_upper_edge"] = *a.freqUpperHz;
  if (!a.label.empty()) entry["core:label"] = a.label;
  if (!a.comment.empty()) entry["core:comment"] = a.comment;
  return entry;
}

}  // namespace

std::optional<SigmfMeta> ParseSigmfMeta(std::string_view text, std::string& error) {
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  SigmfMeta meta;
  const auto global = doc.find("global");
  if (global == doc.end() || !global->is_object()) {
    error = "no global object";
    return std::nullopt;
  }
  if (!ReadGlobal(*global, meta, error) ||
      !ReadList(doc, "captures", meta.captures, ReadCapture, error) ||
      !ReadList(doc, "annotations", meta.annotations, ReadAnnotation, error)) {
    return std::nullopt;
  }
  if (meta.captures.empty()) {
    error = "no captures: the centre frequency is not known";
    return std::nullopt;
  }
  for (size_t i = 1; i < meta.captures.size(); ++i) {
    if (meta.captures[i].sampleStart <= meta.captures[i - 1].sampleStart) {
      error = "captures entry " + std::to_string(i) + " does not start after the one before";
      return std::nullopt;
    }
  }
  if (meta.captures.front().sampleStart != 0) {
    error = "the first capture does not start at sample 0";
    return std::nullopt;
  }
  std::stable_sort(meta.annotations.begin(), meta.annotations.end(),
                   [](const SigmfAnnotation& a, const SigmfAnnotation& b) {
                     return a.sampleStart < b.sampleStart;
                   });
  return meta;
}

std::string SigmfMetaText(const SigmfMeta& meta) {
  json global = {{"core:datatype", SampleFormatName(meta.format)},
                 {"core:sample_rate", meta.sampleRate},
                 {"core:version", kVersion},
                 {"core:num_channels", 1}};
  if (!meta.description.empty()) global["core:description"] = meta.description;
  if (!meta.hardware.empty()) global["core:hw"] = meta.hardware;
  if (!meta.recorder.empty()) global["core:recorder"] = meta.recorder;
  json captures = json::array();
  for (const auto& c : meta.captures) captures.push_back(CaptureJson(c));
  json annotations = json::array();
  for (const auto& a : meta.annotations) annotations.push_back(AnnotationJson(a));
  const json doc = {{"global", global}, {"captures", captures}, {"annotations", annotations}};
  return doc.dump(2) + "\n";
}

std::string SigmfBase(const std::string& path) {
  for (const char* suffix : {".sigmf-meta", ".sigmf-data", ".sigmf"}) {
    const std::string s = suffix;
    if (path.size() > s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) {
      return path.substr(0, path.size() - s.size());
    }
  }
  return path;
}

}  // namespace zelvoran::sdr
