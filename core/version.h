// The library's version, its date and the scanner models it supports. The
// interface revision and its date are those of the public interface
// (core/include/quor_version.h).
#pragma once

#include "core/include/quor_version.h"

constexpr int kApiVersion = QUOR_API_VERSION;
// "yyyy:mm:dd", 10 characters.
constexpr char kApiDate[] = QUOR_API_DATE;
static_assert(sizeof kApiDate == 11);
// Bits from 0x1 up: Q1000, Q1500, RK400, RK200, RK300, RK350EBS,
// RK210/RK220, RK230, RK440, ZE30, RK240.
constexpr int kSupportedScannerMask = QUOR_SUPPORTS_RK400 | QUOR_SUPPORTS_RK200 | QUOR_SUPPORTS_RK300 |
                                      QUOR_SUPPORTS_RK350EBS | QUOR_SUPPORTS_RK220 | QUOR_SUPPORTS_RK230 |
                                      QUOR_SUPPORTS_RK440 | QUOR_SUPPORTS_ZE30 | QUOR_SUPPORTS_RK240;
static_assert(kSupportedScannerMask == 0x7FC);
