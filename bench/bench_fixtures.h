// The benchmark inputs that make_fixtures wrote at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"

namespace candorix::bench {

// The path of fixture `name` ("small", "typical" or "big").
std::string FixturePath(const std::string& name);

// The path of LM-63 fixture `name` ("typical" or "big").
std::string Lm63FixturePath(const std::string& name);

// The fixture read into a record; aborts when it can't be read.
LuminaireData LoadFixture(const std::string& name);

// The text of every line that holds an angle or an intensity, without its
// line end, in file order.
std::vector<std::string> NumberLines(const std::string& name);

// The angles and intensities of a record, in file order.
std::vector<float> NumberValues(const LuminaireData& record);

// The number of angles and intensities a record holds.
std::int64_t NumberCount(const LuminaireData& record);

}  // namespace candorix::bench
