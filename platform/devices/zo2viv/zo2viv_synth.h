// Documents for the simulated RK200-family scanner from synthetic cheques.
#pragma once
#include "platform/devices/zo2viv/zo2viv_sim.h"
#include "platform/synth/synth.h"

namespace zo2viv {

// A document whose images and waveform are rendered from the description
// when the device needs them, for the device's model and settings. The
// device reports the printed code line as its decoded line. Fault names in
// spec.faults: "jam" (at the feed sensors), "jam-after-codeline",
// "late-jam", "double-feed", "misfeed", "too-long", "null-codeline",
// "null-front", "null-rear", "small-image", "interlock=<ms>" (or
// "interlock" for one that never ends); other names are ignored. A second
// sheet fed with the document (spec.secondSheet) is a double feed too.
Document FromSpec(const synth::DocumentSpec& spec);

}  // namespace zo2viv
