// The built-in deck from the synthesiser.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/zo2viv/zo2viv_synth.h"

namespace zo2viv {

namespace {

void ApplyFault(const std::string& name, DocumentFaults& f) {
  if (name == "jam") f.jam = JamAt::BeforeCodeline;
  else if (name == "jam-after-codeline") f.jam = JamAt::BeforeImages;
  else if (name == "late-jam") f.jam = JamAt::AfterImages;
  else if (name == "double-feed") f.doubleFeed = true;
  else if (name == "misfeed") f.misfeed = true;
  else if (name == "too-long") f.tooLong = true;
  else if (name == "null-codeline") f.nullCodeline = true;
  else if (name == "null-front") f.nullFront = true;
  else if (name == "null-rear") f.nullRear = true;
  else if (name == "small-image") f.smallImage = true;
  else if (name == "interlock") f.interlock = kForever;
  else if (name.rfind("interlock=", 0) == 0)
    f.interlock = static_cast<win::DWORD>(std::strtoul(name.c_str() + 10, nullptr, 10));
}

// What the RK200 family's head printed (zo2viv_sim.h): 16 nozzles at 96
// to the inch, the lowest 3/4 inch above the track.
std::vector<synth::InkJetPrint> PrintOf(const InkJetData& data) {
  return synth::InkJetPrints({16, 1.0 / 96, 0.75},
                             {data.dots, data.columns, data.rows, data.bitmapPosition, {{data.text, data.textPosition}}});
}

}  // namespace

Document FromSpec(const synth::DocumentSpec& spec) {
  Document d;
  d.codeline = spec.codeLine;
  d.widthMm = static_cast<int>(spec.widthIn * 25.4 + 0.5);
  d.heightMm = static_cast<int>(spec.heightIn * 25.4 + 0.5);
  for (const std::string& f : spec.faults) ApplyFault(f, d.faults);
  // Two sheets in the track: the thickness sensor sees the double feed.
  if (spec.secondSheet.fed) d.faults.doubleFeed = true;
  auto shared = std::make_shared<const synth::DocumentSpec>(spec);
  d.render = [shared](const ImageRequest& req) {
    synth::DocumentSpec s = *shared;
    synth::ImageSettings& side = req.rear ? s.rear : s.front;
    side.dpi = req.dpi;
    side.bitsPerPixel = req.bits;
    if (req.rear) s.rearPrint = PrintOf(req.print);
    return synth::RenderPackedDib(s, req.rear);
  };
  d.renderWaveform = [shared](const WaveRequest& req) {
    synth::DocumentSpec s = *shared;
    s.wave.model = req.model;
    s.wave.colourMode = req.colourMode;
    std::vector<std::uint16_t> w = synth::RenderWaveform(s);
    // The device turns these round itself where its head runs the other way.
    if (!synth::ChannelOf(req.model, req.colourMode).leftEndFirst) std::reverse(w.begin(), w.end());
    return w;
  };
  return d;
}

std::vector<Document> DefaultDeck(unsigned seed, int count) {
  synth::Deck deck = synth::DefaultDeck(seed, count);
  std::vector<Document> out;
  out.reserve(deck.docs.size());
  for (const synth::DocumentSpec& spec : deck.docs) out.push_back(FromSpec(spec));
  return out;
}

}  // namespace zo2viv
