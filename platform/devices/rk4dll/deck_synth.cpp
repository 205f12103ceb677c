// The built-in deck from the synthesiser.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/rk4dll/rk4dll_synth.h"

namespace rk4dll {

namespace {

// Turns the synthesiser's document descriptions into the documents the simulated feeder takes.
// DefaultDeck builds the whole deck and passes each description through FromSpec, which converts
// sizes to millimetres and lets ApplyFault map fault names to flags, skipping unknown names. No
// image is drawn at that point: the document carries a render function that runs when a side is
// requested.
void ApplyFault(const std::string& name, DocumentFaults& f) {
  if (name == "double-feed") f.doubleFeed = true;
  else if (name == "misfeed") f.misfeeds = 1;
  else if (name == "jam") f.jam = true;
  else if (name == "stuck-jam") f.jam = f.stuck = true;
  else if (name == "too-long") f.tooLong = true;
  else if (name == "micr-error") f.micrError = true;
  else if (name == "pocket-timeout") f.pocketTimeout = true;
  else if (name.rfind("code=", 0) == 0) f.code = std::atoi(name.c_str() + 5);
}

// What the head printed (rk4dll_sim.h): 96 nozzles to the inch, the
// lowest 3/4 inch above the track.
std::vector<synth::InkJetPrint> PrintOf(const InkJetData& data) {
  return synth::InkJetPrints({data.nozzles, 1.0 / 96, 0.75},
                             {data.dots, data.columns, data.rows, data.bitmapPosition,
                              {{data.text, data.textPosition}, {data.fontText, data.fontTextPosition}}});
}

}  // namespace

Document FromSpec(const synth::DocumentSpec& spec) {
  Document d;
  d.codeline = spec.codeLine;
  // Adding 0.5 rounds to the nearest millimetre: 6 inches give 152.4, then 152.9, stored as 152.
  d.widthMm = static_cast<int>(spec.widthIn * 25.4 + 0.5);
  d.heightMm = static_cast<int>(spec.heightIn * 25.4 + 0.5);
  for (const std::string& f : spec.faults) ApplyFault(f, d.faults);
  auto shared = std::make_shared<const synth::DocumentSpec>(spec);
  // Copies of the document share one constant description. Each request changes its own copy, so
  // one scan's resolution or print cannot leak into the next.
  d.render = [shared](const ImageRequest& req) {
    synth::DocumentSpec s = *shared;
    synth::ImageSettings& side = req.rear ? s.rear : s.front;
    side.dpi = req.dpi;
    side.bitsPerPixel = req.bits;
    side.threshold = req.threshold;
    if (req.rear) s.rearPrint = PrintOf(req.print);
    return synth::RenderRawImage(s, req.rear);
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

}  // namespace rk4dll
