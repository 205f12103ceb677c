// The library's version, its date and the scanner models it supports.
#pragma once

constexpr int kApiVersion = 915;
// "yyyy:mm:dd", 10 characters.
constexpr char kApiDate[] = "2009:07:11";
// Bits from 0x1 up: Q1000, Q1500, RK400, RK200, RK300, RK350EBS,
// RK210/RK220, RK230, RK440, ZE30, RK240.
constexpr int kSupportedScannerMask = 0x7FC;
