#pragma once

#include "frmMain/MainForm.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dialora::fuzz {

// The offscreen application every target needs, made on the first call; it brings a settings
// folder of its own, so nothing a target reads or writes touches the user's.
void StartApplication();

// The input as text, as the 8-bit replies of the host are read.
QString Latin1Text(const uint8_t *data, size_t size);
// The input as text, as typed text and files arrive: UTF-8, invalid sequences replaced.
QString Utf8Text(const uint8_t *data, size_t size);

// A new meter window on a fake desktop that has the host's process and window, with its link
// closed and its timer stopped: the target alone drives it.
std::unique_ptr<TMainForm> MakeMeter();

// Makes `selector` pick the user's locale (one with a '.', one with a ',' and one with neither
// as the decimal mark) and gives the meter the decimal mark it detects in it, as at start-up.
void UseLocale(uint8_t selector, TMainForm &meter);

// Stops the run with a crash the fuzzer records when a property of the code under test fails.
void Require(bool condition, const char *what);

} // namespace dialora::fuzz
