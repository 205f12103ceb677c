// The status and error words as the back end reads them and as the
// simulated device sets them, each against the device library's table of
// bits: a wrong value on one side no longer passes on both.
#include <gtest/gtest.h>

#include "devices/rk200/rk200_bits.h"
#include "platform/devices/zo2viv/zo2viv.h"

namespace {

struct Bit {
  const char* meaning;
  win::DWORD value;      // the device library's table
  win::DWORD library;    // the back end's name for it
  win::DWORD device;     // the stand-in's name for it
};

TEST(RK200Bits, BothSidesAgreeWithTheDeviceTable) {
  const Bit status[] = {
      {"power-on flag", 0x2, kRK200PowerOn, kRK2StPowerOn},
      {"document in the transport", 0x4, kRK200InTransport, kRK2StInTransport},
      {"transport stopped (clears iEnableOK)", 0x8, kRK200Halted, kRK2StHalted},
      {"document available at the input", 0x10, kRK200DocAvailable, kRK2StDocAtInput},
      {"document in the track", 0x20, kRK200InTrack, kRK2StInTrack},
      {"ink-jet cartridge present", 0x40, kRK200Cartridge, kRK2StCartridge},
      {"scanning armed", 0x80, kRK200Armed, kRK2StArmed},
      {"early scan blocked", 0x400, kRK200EarlyBlocked, kRK2StEarlyArmed},
      {"photo jam", 0x800, kRK200PhotoJam, kRK2StPhotoJam},
      {"interlock", 0x1000, kRK200Interlock, kRK2StInterlock},
      {"scan-mode capability", 0x2000, kRK200ScanModeCapable, kRK2StScanModeCapable},
      {"code line ready", 0x100000, kRK200MicrReady, kRK2StCodelineReady},
      {"images ready", 0x200000, kRK200ImagesReady, kRK2StImagesReady},
      {"in the pocket", 0x400000, kRK200InPocket, kRK2StInPocket},
      {"ready for the next document", 0x1000000, kRK200ReadyForNext, kRK2StReadyForNext},
      {"device ready", 0x80000000u, kRK200DeviceReady, kRK2StDeviceReady},
  };
  const Bit errors[] = {
      {"command (-614)", 0x1, kRK200ErrCommand, kRK2ErCommand},
      {"misfeed (-216)", 0x2, kRK200ErrMisfeed, kRK2ErMisfeed},
      {"document too long (-607)", 0x4, kRK200ErrTooLong, kRK2ErTooLong},
      {"double feed (-217)", 0x40, kRK200ErrDoubleFeed, kRK2ErDoubleFeed},
      {"jam (-220)", 0x80, kRK200ErrJam, kRK2ErJam},
      {"device condition (-644)", 0x100, kRK200ErrCondition, kRK2ErCondition},
  };
  auto expectAgree = [](const auto& table) {
    for (const Bit& b : table) {
      EXPECT_EQ(b.library, b.value) << "back end: " << b.meaning;
      EXPECT_EQ(b.device, b.value) << "device: " << b.meaning;
    }
  };
  expectAgree(status);
  expectAgree(errors);
}

}  // namespace
