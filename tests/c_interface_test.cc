// The C interface's contract: what each function gives without a record
// (a null conversion, a refusal) and for indexes and fields out of range,
// the sizes it reports, how long its pointers live, the refusals' numbers,
// the UTF-8 form of the texts, and the memory a conversion of
// many outputs takes when they are asked for one by one.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "failing_allocator.h"
#include "test_support.h"

namespace candorix::test {
namespace {

// Runs `call` with allocation `n` from now failing; returns whether it did.
template <typename Call>
bool WithAllocationFailing(long n, Call call) {
  // The guard has to exist before `call` runs and still be there when Fired is asked, so
  // allocations made earlier by the caller don't count towards `n`.
  const NthAllocationFails failing(n);
  call();
  return failing.Fired();
}

using Handle = std::unique_ptr<candorix_conversion, decltype(&candorix_free)>;

// The handle frees the conversion when it goes out of scope. It may be empty, as after a failed
// allocation, and std::unique_ptr then calls no deleter.
Handle Convert(std::string_view bytes, std::string_view path = "lamp.ldt") {
  return {candorix_convert(bytes.data(), bytes.size(), path.data(), path.size()), &candorix_free};
}

std::string Valid(const LdtFixture& fixture = {}) { return JoinLines(LdtLines(fixture), "\r\n"); }

// `lines` with line `number` (1-based) replaced.
std::string WithLine(const LdtFixture& fixture, std::size_t number, std::string line) {
  // A number that the fixture has no line for ends in std::out_of_range from at(), 0 included,
  // since 0 - 1 wraps to the largest index. A test can't go on with an unchanged file by mistake.
  std::vector<std::string> lines = LdtLines(fixture);
  lines.at(number - 1) = std::move(line);
  return JoinLines(lines, "\r\n");
}

// Stored in the size variable before a call, so that an accessor which forgets to write it gives
// "null/12345" where "null/0" is expected.
constexpr std::size_t kUnset = 12345;  // a size no call leaves in place

// What an accessor gave, as one comparable text: a string with its reported
// size, or "null"; a NUL missing at the reported end shows as well.
std::string Shown(const char* text, std::size_t size) {
  // "LED" with size 3 becomes "\"LED\"/3". Callers without a reported size pass 0: an empty text
  // then gives "\"\"/0", while any other one is marked unterminated because its first byte is not
  // NUL.
  if (text == nullptr) return "null/" + std::to_string(size);
  std::string shown = "\"";
  shown.append(text, size);
  shown += "\"/";
  shown += std::to_string(size);
  if (text[size] != '\0') shown += " unterminated";
  return shown;
}
// Only presence and size are shown, as the bytes of an output would make an unreadable message;
// tests that care about the content compare it themselves.
std::string Shown(const unsigned char* bytes, std::size_t size) {
  return bytes == nullptr ? "null/" + std::to_string(size) : "bytes/" + std::to_string(size);
}
std::string Shown(const float* values, std::size_t count) {
  return (values == nullptr ? "null/" : "array/") + std::to_string(count);
}
// std::to_chars writes the shortest text that reads back as the same float and ignores the locale,
// so zero is "0" and not "0.000000". Such a text fits easily in 32 characters.
std::string Shown(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

using Call = std::function<std::string(const candorix_conversion*)>;

// Turns an accessor with a size pointer into a Call that gives comparable text. `get` is captured
// by copy, because the probe outlives this function's argument.
Call Sized(std::function<const char*(const candorix_conversion*, size_t*)> get) {
  return [get](const candorix_conversion* c) {
    size_t size = kUnset;
    const char* text = get(c, &size);
    return Shown(text, size);
  };
}
Call SizedArray(std::function<const float*(const candorix_conversion*, size_t*)> get) {
  return [get](const candorix_conversion* c) {
    size_t count = kUnset;
    const float* values = get(c, &count);
    return Shown(values, count);
  };
}

// One row of a table of calls. The result is text whatever the accessor returns, so that integers,
// floats, strings and pointers fit in the same table, and `name` tells in a failure which row it
// was.
struct Probe {
  std::string name;
  Call call;
  std::string expected;
};

// Every accessor of the record, with what it gives when there is none.
std::vector<Probe> WithoutRecord() {
  // Two kinds of nothing are told apart here. The texts of the record and of its lamp sets come
  // back as empty strings, while output paths, output bytes, notes and arrays are null. The
  // symmetry is -1, because 0 is a symmetry that a file can really have.
  std::vector<Probe> probes = {
      {"ok", [](auto c) { return std::to_string(candorix_ok(c)); }, "0"},
      {"output_count", [](auto c) { return std::to_string(candorix_output_count(c)); }, "0"},
      {"output_path", Sized([](auto c, size_t* s) { return candorix_output_path(c, 0, s); }),
       "null/0"},
      {"output_bytes",
       [](auto c) {
         // Written out by hand because Sized takes only accessors that return const char*.
         size_t size = kUnset;
         const unsigned char* bytes = candorix_output_bytes(c, 0, &size);
         return Shown(bytes, size);
       },
       "null/0"},
      {"luminaire_name", [](auto c) { return Shown(candorix_luminaire_name(c), 0); }, "\"\"/0"},
      {"symmetry", [](auto c) { return std::to_string(candorix_symmetry(c)); }, "-1"},
      {"direct_ratios", [](auto c) { return Shown(candorix_direct_ratios(c), 0); }, "null/0"},
      {"c_angles", SizedArray(candorix_c_angles), "null/0"},
      {"gamma_angles", SizedArray(candorix_gamma_angles), "null/0"},
      {"intensities", SizedArray(candorix_intensities), "null/0"},
      {"lamp_count", [](auto c) { return std::to_string(candorix_lamp_count(c, 0)); }, "0"},
      {"lamp_type", Sized([](auto c, size_t* s) { return candorix_lamp_type(c, 0, s); }), "\"\"/0"},
      {"lamp_type_utf8", Sized([](auto c, size_t* s) { return candorix_lamp_type_utf8(c, 0, s); }),
       "\"\"/0"},
      {"plane_angles", SizedArray(candorix_plane_angles), "null/0"},
      {"note_count", [](auto c) { return std::to_string(candorix_note_count(c)); }, "0"},
      {"note", Sized([](auto c, size_t* s) { return candorix_note(c, 0, s); }), "null/0"},
      {"plane_rows",
       [](auto c) {
         // Neither wrapper fits a pointer to int32_t, so the text is put together here in the same
         // form.
         size_t count = kUnset;
         const int32_t* rows = candorix_plane_rows(c, &count);
         return std::string(rows == nullptr ? "null" : "rows") + "/" + std::to_string(count);
       },
       "null/0"},
  };
  // The field is captured by value: the probes run after the loop is over, when its variable no
  // longer exists. The loops below rely on the same.
  for (int field = CANDORIX_LAMP_TYPE_TEXT; field <= CANDORIX_LAMP_COLOUR_RENDERING_TEXT; ++field) {
    probes.push_back({"lamp_text" + std::to_string(field), Sized([field](auto c, size_t* s) {
                        return candorix_lamp_text(c, 0, field, s);
                      }),
                      "\"\"/0"});
    probes.push_back({"lamp_text_utf8" + std::to_string(field), Sized([field](auto c, size_t* s) {
                        return candorix_lamp_text_utf8(c, 0, field, s);
                      }),
                      "\"\"/0"});
  }
  for (int field = CANDORIX_COMPANY_ID; field <= CANDORIX_DATE_USER; ++field) {
    probes.push_back({"text" + std::to_string(field),
                      Sized([field](auto c, size_t* s) { return candorix_text(c, field, s); }),
                      "\"\"/0"});
    probes.push_back({"text_utf8" + std::to_string(field),
                      Sized([field](auto c, size_t* s) { return candorix_text_utf8(c, field, s); }),
                      "\"\"/0"});
  }
  // Asked for by field number, the symmetry has to give the same -1 as its own accessor; the other
  // integers give 0.
  for (int field = CANDORIX_TYPE_INDICATOR; field <= CANDORIX_STORED_PLANE_COUNT; ++field) {
    probes.push_back({"integer" + std::to_string(field),
                      [field](auto c) { return std::to_string(candorix_integer(c, field)); },
                      field == CANDORIX_SYMMETRY ? "-1" : "0"});
  }
  for (int field = CANDORIX_C_PLANE_STEP; field <= CANDORIX_TILT; ++field) {
    probes.push_back({"real" + std::to_string(field),
                      [field](auto c) { return Shown(candorix_real(c, field)); }, "0"});
  }
  for (int field = CANDORIX_LAMP_TOTAL_FLUX; field <= CANDORIX_LAMP_WATTAGE; ++field) {
    probes.push_back({"lamp_real" + std::to_string(field),
                      [field](auto c) { return Shown(candorix_lamp_real(c, 0, field)); }, "0"});
  }
  return probes;
}

// Accessors asked for what a read record does not have.
// "(value)", for the probes' names.
std::string At(long long value) {
  std::string at = "(";
  at += std::to_string(value);
  at += ')';
  return at;
}

// `lampSets` has to be the number of lamp sets in the record under test, since it is used as the
// first index that is out of range. Outputs share that limit: a EULUMDAT conversion has one output
// for each lamp set.
std::vector<Probe> OutOfRange(std::size_t lampSets) {
  const std::size_t past = lampSets;
  // The largest index would wrap to 0 if 1 were added to it, and would become -1 if it were cut to
  // a signed integer, so a careless range check lets it through.
  const std::size_t last = std::numeric_limits<std::size_t>::max();
  std::vector<Probe> probes;
  for (const std::size_t index : {past, last}) {
    const std::string at = index == last ? "(max)" : At(static_cast<long long>(index));
    probes.push_back({"output_path" + at, Sized([index](auto c, size_t* s) {
                        return candorix_output_path(c, index, s);
                      }),
                      "null/0"});
    probes.push_back({"output_bytes" + at,
                      [index](auto c) {
                        size_t size = kUnset;
                        const unsigned char* bytes = candorix_output_bytes(c, index, &size);
                        return Shown(bytes, size);
                      },
                      "null/0"});
    probes.push_back({"lamp_count" + at,
                      [index](auto c) { return std::to_string(candorix_lamp_count(c, index)); },
                      "0"});
    probes.push_back({"lamp_type" + at,
                      Sized([index](auto c, size_t* s) { return candorix_lamp_type(c, index, s); }),
                      "\"\"/0"});
    probes.push_back({"lamp_type_utf8" + at, Sized([index](auto c, size_t* s) {
                        return candorix_lamp_type_utf8(c, index, s);
                      }),
                      "\"\"/0"});
    probes.push_back({"lamp_text" + at, Sized([index](auto c, size_t* s) {
                        return candorix_lamp_text(c, index, CANDORIX_LAMP_COLOUR_RENDERING_TEXT, s);
                      }),
                      "\"\"/0"});
    probes.push_back(
        {"lamp_real" + at,
         [index](auto c) { return Shown(candorix_lamp_real(c, index, CANDORIX_LAMP_TOTAL_FLUX)); },
         "0"});
  }
  // Any int32_t is a field number the C interface takes.
  constexpr int kMin = std::numeric_limits<int32_t>::min();
  constexpr int kMax = std::numeric_limits<int32_t>::max();
  // 6 is the first number past both the texts and the reals, which run from 0 to 5 each. The
  // negative numbers catch a check that looks at the upper end only, and the two extremes one that
  // calculates with the number first.
  for (const int field : {kMin, -2, -1, 6, 1000, kMax}) {
    const std::string at = At(field);
    probes.push_back({"text" + at,
                      Sized([field](auto c, size_t* s) { return candorix_text(c, field, s); }),
                      "\"\"/0"});
    probes.push_back({"text_utf8" + at,
                      Sized([field](auto c, size_t* s) { return candorix_text_utf8(c, field, s); }),
                      "\"\"/0"});
    probes.push_back(
        {"real" + at, [field](auto c) { return Shown(candorix_real(c, field)); }, "0"});
    probes.push_back({"lamp_real" + at,
                      [field](auto c) { return Shown(candorix_lamp_real(c, 0, field)); }, "0"});
  }
  // There are three lamp texts, numbered 0 to 2, so 3 is the first one out of range.
  for (const int field : {kMin, -2, -1, 3, kMax}) {
    probes.push_back({"lamp_text" + At(field), Sized([field](auto c, size_t* s) {
                        return candorix_lamp_text(c, 0, field, s);
                      }),
                      "\"\"/0"});
    probes.push_back({"lamp_text_utf8" + At(field), Sized([field](auto c, size_t* s) {
                        return candorix_lamp_text_utf8(c, 0, field, s);
                      }),
                      "\"\"/0"});
  }
  // The integers run from 0 to 14. An unknown number gives 0 even though the symmetry without a
  // record gives -1: the -1 belongs to that field alone.
  for (const int field : {kMin, -2, -1, 15, 1000, kMax}) {
    probes.push_back({"integer" + At(field),
                      [field](auto c) { return std::to_string(candorix_integer(c, field)); }, "0"});
  }
  return probes;
}

void ExpectProbes(const std::vector<Probe>& probes, const candorix_conversion* conversion) {
  // EXPECT and not ASSERT, so that one wrong accessor doesn't hide the others in the table.
  for (const Probe& probe : probes) {
    EXPECT_EQ(probe.call(conversion), probe.expected) << probe.name;
  }
}

LdtFixture ThreeLampSets() {
  LdtFixture fixture;
  // No value occurs twice in the same column, so an accessor that reads the wrong lamp set can't
  // pass unnoticed. The last set has a negative lamp count, which takes the tests through that
  // case as well.
  fixture.lampSets = {{"1", "LED 10W", "1000", "3000", "80", "10"},
                      {"2", "LED 20W", "2000", "4000", "90", "20"},
                      {"-1", "LED 30W", "3000", "5000", "95", "30"}};
  return fixture;
}

// Refusals at several points of the file: before, at and after the
// symmetry, so that no partly read record shows through.
TEST(CInterface, NullAndRefusedConversionsShowNoRecord) {
  // One table serves a null conversion and the refused ones, so both have to look exactly alike to
  // a caller of these accessors.
  const std::vector<Probe> probes = WithoutRecord();
  ExpectProbes(probes, nullptr);
  LdtFixture noPlanes;
  noPlanes.cAngles.clear();
  for (const std::string& input :
       {std::string("only a company line\r\n"), WithLine({}, 3, "7"), Valid(noPlanes)}) {
    const Handle refused = Convert(input);
    ASSERT_NE(refused, nullptr);
    SCOPED_TRACE(candorix_reason(refused.get()));
    // Makes sure that the input really is refused. If the reader came to accept it, the probes
    // would fail one after another without showing why.
    ASSERT_NE(candorix_error(refused.get()), CANDORIX_OK);
    ExpectProbes(probes, refused.get());
  }
}

TEST(CInterface, IndexesAndFieldsOutOfRangeGiveNothing) {
  const Handle converted = Convert(Valid(ThreeLampSets()));
  ASSERT_EQ(candorix_ok(converted.get()), 1);
  // The 3 has to match the number of sets in ThreeLampSets; a smaller number would probe an index
  // that exists.
  ExpectProbes(OutOfRange(3), converted.get());
}

// Every sized accessor of a read record: the size is the text's length (or
// the array's count), and a null size pointer gives the same result.
TEST(CInterface, SizesMatchAndMayBeLeftOut) {
  const std::string input = Valid(ThreeLampSets());
  // The directory is part of the path on purpose: the reported size of an output path has to count
  // it too.
  const Handle c = Convert(input, "dir/lamp.ldt");
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(input));
  using Getter = std::function<const void*(size_t*)>;
  // Getter returns const void* so that texts and float arrays can share the table; a row compares
  // only addresses and sizes. The record parsed above supplies the expected sizes on its own.
  const std::vector<std::pair<Getter, std::size_t>> rows = {
      {[&](size_t* s) { return candorix_text(c.get(), CANDORIX_COMPANY_ID, s); },
       record.companyId.size()},
      {[&](size_t* s) { return candorix_text_utf8(c.get(), CANDORIX_DATE_USER, s); },
       record.dateUser.size()},
      {[&](size_t* s) { return candorix_lamp_type(c.get(), 2, s); },
       record.lampSets[2].lampType.size()},
      {[&](size_t* s) { return candorix_lamp_type_utf8(c.get(), 1, s); },
       record.lampSets[1].lampType.size()},
      {[&](size_t* s) { return candorix_output_path(c.get(), 1, s); },
       OutputPath("dir/lamp.ldt", 1, 3).size()},
      {[&](size_t* s) { return candorix_c_angles(c.get(), s); }, record.cAngles.size()},
      {[&](size_t* s) { return candorix_gamma_angles(c.get(), s); }, record.gammaAngles.size()},
      {[&](size_t* s) { return candorix_intensities(c.get(), s); }, record.intensities.size()},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    size_t size = kUnset;
    const void* sized = rows[i].first(&size);
    EXPECT_EQ(size, rows[i].second) << "row " << i;
    EXPECT_NE(sized, nullptr) << "row " << i;
    // The same address is expected, not just the same content: leaving out the size must not
    // change the result, and a second call must not move the text.
    EXPECT_EQ(rows[i].first(nullptr), sized) << "row " << i;
  }
  // The output bytes are checked apart from the table, against the size of what FormatIes writes
  // for the same lamp set. The call without a size comes first, so it can't profit from an output
  // that is already made.
  std::string formatted;
  ASSERT_TRUE(record.FormatIes(formatted, "dir/lamp.ldt", 2));
  EXPECT_NE(candorix_output_bytes(c.get(), 2, nullptr), nullptr);
  size_t size = kUnset;
  EXPECT_NE(candorix_output_bytes(c.get(), 2, &size), nullptr);
  EXPECT_EQ(size, formatted.size());
  EXPECT_EQ(candorix_output_count(c.get()), 3u);
}

// The input's buffers may go as soon as the conversion is made; the record's
// pointers stay put while outputs come and go; an output stays as it is
// until the next one is asked for, and asking again for the same one gives
// the same bytes in place.
TEST(CInterface, PointersLiveAsDocumented) {
  const std::string input = Valid(ThreeLampSets());
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(input));
  // The expected outputs come from a record of its own, so nothing the conversion does later can
  // change them.
  std::vector<std::string> expected(3);
  for (std::int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(record.FormatIes(expected[static_cast<std::size_t>(i)], "lamp.ldt", i));
  }

  // On the heap, so that the test can end the buffers' lives while the conversion goes on.
  auto bytes = std::make_unique<std::string>(input);
  auto path = std::make_unique<std::string>("lamp.ldt");
  const Handle c = Convert(*bytes, *path);
  // Overwritten before being freed: memory that has only been freed often still holds its old
  // content, and a conversion that kept a pointer into it could pass by luck.
  bytes->assign(bytes->size(), 'x');
  path->assign(path->size(), 'y');
  bytes.reset();
  path.reset();
  ASSERT_EQ(candorix_ok(c.get()), 1);

  size_t size = 0;
  // These pointers are taken before any output is asked for and are compared again at the end,
  // after several outputs have replaced each other.
  const char* name = candorix_luminaire_name(c.get());
  const char* type = candorix_lamp_type(c.get(), 1, &size);
  const char* outputPath = candorix_output_path(c.get(), 1, &size);
  const float* intensities = candorix_intensities(c.get(), &size);
  // Copies the bytes at once, because the pointer is good only until another output is asked for.
  const auto output = [&](std::size_t index) {
    size_t length = 0;
    const unsigned char* out = candorix_output_bytes(c.get(), index, &length);
    return out == nullptr ? std::string("null")
                          : std::string(reinterpret_cast<const char*>(out), length);
  };

  const unsigned char* first = candorix_output_bytes(c.get(), 0, &size);
  ASSERT_NE(first, nullptr);
  // Other accessors leave the output alone.
  EXPECT_EQ(candorix_output_path(c.get(), 2, &size),
            std::string_view(OutputPath("lamp.ldt", 2, 3)));
  EXPECT_NE(candorix_text(c.get(), CANDORIX_REPORT_NUMBER, &size), nullptr);
  size_t again = 0;
  // Both the address and, on the next line, the content are checked: the calls in between must
  // neither move nor overwrite the current output.
  EXPECT_EQ(candorix_output_bytes(c.get(), 0, &again), first);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), again), expected[0]);
  // Goes forward, back to the first and again to the last, so that an output has to be made anew
  // after another one has taken its place.
  for (const std::size_t index : {1u, 2u, 0u, 2u}) {
    EXPECT_EQ(output(index), expected[index]) << "output " << index;
  }
  // For char pointers EXPECT_EQ compares addresses. The EXPECT_STREQ lines below then read through
  // the old pointers to show that the text is intact too.
  EXPECT_EQ(candorix_luminaire_name(c.get()), name);
  EXPECT_EQ(candorix_lamp_type(c.get(), 1, &size), type);
  EXPECT_EQ(candorix_output_path(c.get(), 1, &size), outputPath);
  EXPECT_EQ(candorix_intensities(c.get(), &size), intensities);
  EXPECT_STREQ(name, record.luminaireName.c_str());
  EXPECT_STREQ(outputPath, OutputPath("lamp.ldt", 1, 3).c_str());
}

// The C header repeats the numbers of ReadError, and C callers compare against them. If either
// enum is renumbered, the build stops here, before a caller can see a wrong code. A new error
// needs a line of its own.
static_assert(CANDORIX_OK == static_cast<int>(ReadError::kNone));
static_assert(CANDORIX_ERROR_SYSTEM == static_cast<int>(ReadError::kSystem));
static_assert(CANDORIX_ERROR_NOT_REGULAR_FILE == static_cast<int>(ReadError::kNotRegularFile));
static_assert(CANDORIX_ERROR_ENDS_BEFORE == static_cast<int>(ReadError::kEndsBefore));
static_assert(CANDORIX_ERROR_NEGATIVE_COUNT == static_cast<int>(ReadError::kNegativeCount));
static_assert(CANDORIX_ERROR_TOO_MANY_VALUES == static_cast<int>(ReadError::kTooManyValues));
static_assert(CANDORIX_ERROR_BAD_SYMMETRY == static_cast<int>(ReadError::kBadSymmetry));
static_assert(CANDORIX_ERROR_TOO_FEW_C_PLANES == static_cast<int>(ReadError::kTooFewCPlanes));
static_assert(CANDORIX_ERROR_NO_C_PLANES == static_cast<int>(ReadError::kNoCPlanes));
static_assert(CANDORIX_ERROR_SYMMETRY_THREE_PLANES ==
              static_cast<int>(ReadError::kSymmetryThreePlanes));
static_assert(CANDORIX_ERROR_OUT_OF_MEMORY == static_cast<int>(ReadError::kOutOfMemory));
static_assert(CANDORIX_ERROR_LM63_FILE == static_cast<int>(ReadError::kLm63File));
static_assert(CANDORIX_ERROR_UTF16_TEXT == static_cast<int>(ReadError::kUtf16Text));
static_assert(CANDORIX_ERROR_CR_ONLY_LINE_ENDS == static_cast<int>(ReadError::kCrOnlyLineEnds));
static_assert(CANDORIX_ERROR_XML_FILE == static_cast<int>(ReadError::kXmlFile));
static_assert(CANDORIX_ERROR_GLDF_FILE == static_cast<int>(ReadError::kGldfFile));
static_assert(CANDORIX_ERROR_ZIP_ARCHIVE == static_cast<int>(ReadError::kZipArchive));
static_assert(CANDORIX_ERROR_NOT_A_NUMBER == static_cast<int>(ReadError::kNotANumber));
static_assert(CANDORIX_ERROR_NOT_FINITE == static_cast<int>(ReadError::kNotFinite));
static_assert(CANDORIX_ERROR_INCONSISTENT == static_cast<int>(ReadError::kInconsistent));
static_assert(CANDORIX_ERROR_NO_EULUMDAT_FORM == static_cast<int>(ReadError::kNoEulumdatForm));
static_assert(CANDORIX_ERROR_TILT_FILE == static_cast<int>(ReadError::kTiltFile));

// One input with the code and the line that its conversion must report. `line` is 0 when the
// conversion succeeds or when the file as a whole is refused.
struct ErrorCase {
  const char* name;
  std::string input;
  candorix_error_code code;
  std::int64_t line;
};

std::vector<ErrorCase> ErrorCases() {
  LdtFixture noPlanes;
  noPlanes.symmetry = 0;
  noPlanes.cAngles.clear();
  noPlanes.intensities.clear();
  LdtFixture tooFew;
  tooFew.symmetry = 2;
  tooFew.cAngles.clear();
  // Six planes 60 degrees apart contain neither C90 nor C270, the planes that symmetry 3 is about.
  // The four rows of intensities are the half that such a file stores, 6 / 2 + 1, so only the
  // plane count is out of order.
  LdtFixture sixPlanes;
  sixPlanes.symmetry = 3;
  sixPlanes.cAngles = {"0", "60", "120", "180", "240", "300"};
  sixPlanes.intensities.assign(4, {"1", "1", "1"});
  return {
      {"Converted", Valid(), CANDORIX_OK, 0},
      {"EndsBefore", "only a company line\r\n", CANDORIX_ERROR_ENDS_BEFORE, 2},
      {"NegativeCount", WithLine({}, 26, "-1"), CANDORIX_ERROR_NEGATIVE_COUNT, 26},
      {"TooManyValues", WithLine({}, 26, "100000"), CANDORIX_ERROR_TOO_MANY_VALUES, 26},
      {"BadSymmetry", WithLine({}, 3, "5"), CANDORIX_ERROR_BAD_SYMMETRY, 3},
      {"TooFewCPlanes", Valid(tooFew), CANDORIX_ERROR_TOO_FEW_C_PLANES, 4},
      {"NoCPlanes", Valid(noPlanes), CANDORIX_ERROR_NO_C_PLANES, 4},
      {"SymmetryThreePlanes", Valid(sixPlanes), CANDORIX_ERROR_SYMMETRY_THREE_PLANES, 4},
      {"Lm63File", "IESNA:LM-63-2002\r\nTILT=NONE\r\n", CANDORIX_ERROR_LM63_FILE, 0},
  };
}

// Each refusal's number, reason and line, as the C++ reader gives them.
// candorix_convert_any takes an LM-63 file too, by its content: one output,
// the EULUMDAT file named after the source, with FormatEulumdat's bytes;
// candorix_convert goes on refusing it.
TEST(CInterface, ConvertAnyTakesLm63) {
  // In the line after TILT the numbers stand for 1 lamp of 1000 lumens, multiplier 1, 3 vertical
  // and 1 horizontal angle, and photometric type 1, which is type C. Three angles and three
  // candela values follow to match.
  const std::string ies =
      "IESNA:LM-63-2002\r\n[MANUFAC] Maker\r\nTILT=NONE\r\n1 1000 1 3 1 1 2 0 0 0\r\n1 1 10\r\n"
      "0 45 90\r\n0\r\n100 50 0\r\n";
  const std::string path = "dir/lamp.ies";
  candorix_conversion* c =
      candorix_convert_any(ies.data(), ies.size(), path.data(), path.size(), nullptr);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(candorix_ok(c), 1) << candorix_reason(c);
  EXPECT_EQ(candorix_input_is_lm63(c), 1);
  ASSERT_EQ(candorix_output_count(c), 1u);
  EXPECT_STREQ(candorix_output_path(c, 0, nullptr), "dir/lamp.ldt");
  // The expected bytes come from the same two steps done directly in C++, ParseLm63 and then
  // FormatEulumdat, and not from a stored file.
  LuminaireData record;
  ASSERT_TRUE(record.ParseLm63(ies));
  std::string expected;
  ASSERT_TRUE(record.FormatEulumdat(expected));
  std::size_t size = 0;
  const unsigned char* bytes = candorix_output_bytes(c, 0, &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), expected);
  EXPECT_STREQ(candorix_text(c, CANDORIX_COMPANY_ID, nullptr), "Maker");
  candorix_free(c);

  // The same bytes and the same path as above, so only the choice of function can make the
  // difference.
  c = candorix_convert(ies.data(), ies.size(), path.data(), path.size());
  EXPECT_EQ(candorix_error(c), CANDORIX_ERROR_LM63_FILE);
  candorix_free(c);

  const std::string typeB = "IESNA:LM-63-2002\r\nTILT=NONE\r\n1 1000 1 3 1 2 2 0 0 0\r\n";
  c = candorix_convert_any(typeB.data(), typeB.size(), path.data(), path.size(), nullptr);
  EXPECT_EQ(candorix_error(c), CANDORIX_ERROR_NO_EULUMDAT_FORM);
  EXPECT_EQ(candorix_line(c), 3);
  // A refused input counts as 0 here, although it is an LM-63 file.
  EXPECT_EQ(candorix_input_is_lm63(c), 0);
  candorix_free(c);

  // An EULUMDAT file converts as candorix_convert converts it.
  const std::string ldt = JoinLines(LdtLines(LdtFixture{}));
  // The 8 is the length of "lamp.ldt". With a single lamp set the output gets the plain extension
  // .ies and no number.
  c = candorix_convert_any(ldt.data(), ldt.size(), "lamp.ldt", 8, nullptr);
  ASSERT_EQ(candorix_ok(c), 1);
  EXPECT_EQ(candorix_input_is_lm63(c), 0);
  EXPECT_STREQ(candorix_output_path(c, 0, nullptr), "lamp.ies");
  candorix_free(c);
}

// The notes of an LM-63 input, in the reader's order, as Lm63Details has
// them; none for an EULUMDAT input, a refusal (even of a file the reader
// made notes of), or an index beyond them.
TEST(CInterface, NotesOfAnLm63Input) {
  // Builds a whole LM-63 file around the parts that lead to notes. `tilt` is put in right after
  // "TILT=", so it can also carry the extra lines that INCLUDE needs.
  const auto ies = [](const std::string& luminaire, const std::string& lamp,
                      const std::string& lumens, const std::string& tilt = "NONE") {
    return "IESNA:LM-63-2002\r\n[LUMINAIRE] " + luminaire + "\r\n[LAMP] " + lamp +
           "\r\nTILT=" + tilt + "\r\n1 " + lumens + " 1 3 1 1 2 0 0 0\r\n1 1 10\r\n" +
           "0 45 90\r\n0\r\n100 50 0\r\n";
  };
  // Both texts are longer than the 79 bytes that are kept, and their lengths differ, so each note
  // can be told by its numbers.
  const std::string name(100, 'n');
  const std::string lamp(90, 'l');
  // The two counts are separate because a refused conversion shows no notes even if the reader had
  // made some: the row with tilt factors expects 0 and 1.
  struct Case {
    const char* what;
    std::string input;
    std::size_t count;               // the C interface's
    std::vector<std::string> exact;  // the notes' texts, where given
    std::size_t readerNotes;         // ParseLm63's
  };
  // In the row with two notes the one for [LAMP] comes first although [LUMINAIRE] comes first in
  // the file, so the order asked for is the reader's and not the file's. Where `exact` is empty,
  // the texts are compared only with the reader's own.
  const Case cases[] = {
      {"none", ies("Downlight", "LED", "1000"), 0, {}, 0},
      {"a text cut",
       ies(name, "LED", "1000"),
       1,
       {"[LUMINAIRE]: the luminaire name holds the first 79 of its 100 bytes"},
       1},
      {"two, in the reader's order",
       ies(name, lamp, "1000"),
       2,
       {"[LAMP]: the lamp type holds the first 79 of its 90 bytes",
        "[LUMINAIRE]: the luminaire name holds the first 79 of its 100 bytes"},
       2},
      {"absolute photometry", ies("Downlight", "LED", "-1"), 1, {}, 1},
      {"refused for its tilt factors",
       ies(name, "LED", "1000", "INCLUDE\r\n1\r\n2\r\n0 90\r\n1 0.5"),
       0,
       {},
       1},
      {"an EULUMDAT input", JoinLines(LdtLines(LdtFixture{})), 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = "lamp.ies";
    const Handle h(
        candorix_convert_any(c.input.data(), c.input.size(), path.data(), path.size(), nullptr),
        &candorix_free);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(candorix_note_count(h.get()), c.count);
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < c.count; ++i) {
      std::size_t size = kUnset;
      const char* note = candorix_note(h.get(), i, &size);
      ASSERT_NE(note, nullptr);
      // Equal lengths show that the note ends with a NUL at the reported size and has none before
      // it.
      EXPECT_EQ(std::strlen(note), size);
      EXPECT_EQ(candorix_note(h.get(), i, nullptr), note);
      notes.emplace_back(note, size);
    }
    // The index equal to the count is the first one without a note. In the rows that expect none,
    // this is index 0.
    std::size_t size = kUnset;
    EXPECT_EQ(candorix_note(h.get(), c.count, &size), nullptr);
    EXPECT_EQ(size, 0u);
    if (!c.exact.empty()) {
      EXPECT_EQ(notes, c.exact);
    }
    LuminaireData record;
    // A second, direct run of the reader supplies the notes to compare with, independent of the C
    // interface.
    Lm63Details details;
    (void)record.ParseLm63(c.input, details);
    EXPECT_EQ(details.notes.size(), c.readerNotes);
    // Left out for a refusal, where the two lists may differ by design.
    if (candorix_ok(h.get()) == 1) {
      EXPECT_EQ(notes, details.notes);
    }
  }
}

TEST(CInterface, RefusalsHaveTheReadersNumbers) {
  for (const ErrorCase& row : ErrorCases()) {
    SCOPED_TRACE(row.name);
    // The code and the line are compared twice, with the table and with the reader's result. The
    // table catches a change that both sides make together, and the reader a mistake in passing
    // its result on.
    LuminaireData record;
    const ReadResult read = record.ParseEulumdat(row.input);
    const Handle c = Convert(row.input);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(candorix_error(c.get()), row.code);
    EXPECT_EQ(candorix_error(c.get()), static_cast<std::int32_t>(read.error));
    EXPECT_EQ(candorix_ok(c.get()), row.code == CANDORIX_OK ? 1 : 0);
    EXPECT_EQ(candorix_reason(c.get()), read.reason);
    EXPECT_EQ(candorix_line(c.get()), row.line);
    EXPECT_EQ(candorix_line(c.get()), read.line);
  }
  // No conversion at all is what running out of memory gives.
  EXPECT_EQ(candorix_error(nullptr), CANDORIX_ERROR_OUT_OF_MEMORY);
  EXPECT_STREQ(candorix_reason(nullptr), "");
  EXPECT_EQ(candorix_line(nullptr), 0);
}

// A source path with a NUL byte within its length is refused: the output
// names made from it would, as C strings, name another file ("a" for
// "a\0.ldt"). The same bytes under a path without one convert.
TEST(CInterface, APathWithANulIsRefused) {
  const std::string input = Valid();
  // The lengths are given because a view made from the literal alone would stop at the first NUL
  // and hide the case. The 13 counts the NUL at the very end of the third path, which has to be
  // refused as well.
  for (const std::string_view path : {std::string_view("a\0.ldt", 6), std::string_view("\0", 1),
                                      std::string_view("dir/lamp.ldt\0", 13)}) {
    const Handle c = Convert(input, path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(candorix_ok(c.get()), 0);
    EXPECT_EQ(candorix_error(c.get()), CANDORIX_ERROR_SYSTEM);
    EXPECT_STREQ(candorix_reason(c.get()), "a NUL byte in the path");
    EXPECT_EQ(candorix_output_count(c.get()), 0u);
  }
  // The temporary handle lives until the end of this statement, long enough for candorix_ok to use
  // it.
  EXPECT_EQ(candorix_ok(Convert(input, "a.ldt").get()), 1);
}

// The options call with no options, the defaults, a size from before any
// field and one from a newer header: each is candorix_convert, byte for byte.
TEST(CInterface, OutputOptionsOfEveryShapeGiveTheDefaultOutputs) {
  // Two lamp sets, so that every shape of the options is tried on more than one output and on
  // numbered output names.
  LdtFixture fixture;
  fixture.lampSets.assign(2, {"1", "LED", "1000", "3000", "80", "10"});
  const std::string input = Valid(fixture);
  const Handle plain = Convert(input);
  ASSERT_EQ(candorix_output_count(plain.get()), 2u);
  // Imitates a caller built with a longer options struct: the known part comes first, followed by
  // 32 bytes that this header has no names for. The size given covers both.
  struct Newer {
    candorix_output_options known;
    std::int64_t later[4];
  };
  // All other fields are zero, lm63 included. As the outputs must equal the defaults, the test
  // also requires that 0 there means the default edition.
  Newer newer{};
  newer.known.size = sizeof newer;
  const candorix_output_options defaults = CANDORIX_OUTPUT_OPTIONS_INIT;
  // A size of 0 covers no field at all, not even the size itself.
  const candorix_output_options sizeless{};
  const candorix_output_options* shapes[] = {nullptr, &defaults, &sizeless, &newer.known};
  for (const candorix_output_options* options : shapes) {
    const Handle c(
        candorix_convert_with_options(input.data(), input.size(), "lamp.ldt", 8, options),
        &candorix_free);
    ASSERT_EQ(candorix_output_count(c.get()), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      size_t size = 0;
      const unsigned char* bytes = candorix_output_bytes(c.get(), i, &size);
      ASSERT_NE(bytes, nullptr);
      // Copied before `bytes` and `size` are used again for the plain conversion.
      const std::string got(reinterpret_cast<const char*>(bytes), size);
      bytes = candorix_output_bytes(plain.get(), i, &size);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(got, std::string(reinterpret_cast<const char*>(bytes), size)) << i;
    }
  }
}

// lm63 and file_generation_type choose the edition and the 2019 type: the
// outputs are FormatIes's with those options, named as OutputPath names
// them; a choice there is not gives no conversion.
TEST(CInterface, OutputOptionsChooseTheEdition) {
  LdtFixture fixture;
  fixture.lampSets.assign(2, {"-1", "LED", "1000", "3000", "80", "10"});
  const std::string input = Valid(fixture);
  candorix::LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(input));
  // A type of 0.0 stands for leaving the choice open. It goes to the C struct as it is, while the
  // C++ options below get a value only when it is not zero.
  const struct {
    std::int32_t lm63;
    double type;
  } cases[] = {{2019, 0.0}, {2019, 1.1}, {2002, 0.0}, {1995, 0.0}};
  for (const auto& c : cases) {
    candorix_output_options options = CANDORIX_OUTPUT_OPTIONS_INIT;
    options.lm63 = c.lm63;
    options.file_generation_type = c.type;
    const Handle h(
        candorix_convert_with_options(input.data(), input.size(), "lamp.ldt", 8, &options),
        &candorix_free);
    ASSERT_EQ(candorix_output_count(h.get()), 2u) << c.lm63;
    candorix::OutputOptions expectedOptions;
    // The enumerators of Lm63Edition have the year as their value, so the C number can be cast
    // directly; 2019 becomes the 2019 edition.
    expectedOptions.lm63 = static_cast<candorix::Lm63Edition>(c.lm63);
    if (c.type != 0.0) expectedOptions.fileGenerationType = c.type;
    for (std::size_t i = 0; i < 2; ++i) {
      const auto index = static_cast<std::int32_t>(i);
      EXPECT_EQ(candorix_output_path(h.get(), i, nullptr),
                candorix::OutputPath("lamp.ldt", index, 2, expectedOptions));
      std::string expected;
      ASSERT_TRUE(record.FormatIes(expected, "lamp.ldt", index, expectedOptions));
      size_t size = 0;
      const unsigned char* bytes = candorix_output_bytes(h.get(), i, &size);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), expected) << c.lm63;
    }
  }
  // A size that stops before a field leaves it at its default.
  candorix_output_options older = CANDORIX_OUTPUT_OPTIONS_INIT;
  // The size ends exactly where lm63 begins, so the 2019 stored on the next line lies outside what
  // the caller declares and must be ignored. The first of two outputs then has its default name,
  // lamp.i00.
  older.size = offsetof(candorix_output_options, lm63);
  older.lm63 = 2019;
  const Handle h(candorix_convert_with_options(input.data(), input.size(), "lamp.ldt", 8, &older),
                 &candorix_free);
  EXPECT_STREQ(candorix_output_path(h.get(), 0, nullptr), "lamp.i00");
  // Each pair isolates one bad choice. 2000 and -1 come with an open type, so the edition is at
  // fault; 2019 and 1995 are accepted above with type 0.0, so there it is the type.
  for (const auto& bad :
       {std::pair<std::int32_t, double>{2000, 0.0}, {-1, 0.0}, {2019, 1.2}, {1995, 2.0}}) {
    candorix_output_options options = CANDORIX_OUTPUT_OPTIONS_INIT;
    options.lm63 = bad.first;
    options.file_generation_type = bad.second;
    // The result is null and not a conversion with an error, so there is nothing to free and no
    // reason to ask for.
    EXPECT_EQ(candorix_convert_with_options(input.data(), input.size(), "lamp.ldt", 8, &options),
              nullptr)
        << bad.first << " " << bad.second;
  }
}

// `bytes` is what the file holds, and `utf8` what the accessors ending in _utf8 must give for it.
struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string utf8;
};

// The decision is made for a text as a whole: valid UTF-8 stays as it is, and a single bad byte
// makes every byte count as Windows-1252. In UtfAndLatin1Mixed the first two bytes would be one
// valid character, but the third is not UTF-8, so all three are converted one by one and six bytes
// come out.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "LED 10W", "LED 10W"},
    {"Utf8Kept", "L\xC3\xBCmen \xE2\x82\xAC \xF0\x9F\x92\xA1",
     "L\xC3\xBCmen \xE2\x82\xAC \xF0\x9F\x92\xA1"},
    {"Latin1Half", "L\xFCmen \xB0 \xA0\xFF", "L\xC3\xBCmen \xC2\xB0 \xC2\xA0\xC3\xBF"},
    {"EuroAndQuotes", "\x80 \x93x\x94 \x85", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\xA6"},
    {"HighControlsTable", "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\x99\x83",
     "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xA1\xC5\x93\xC5\xBE\xC5\xB8\xE2\x84\xA2\xC6\x92"},
    {"UndefinedBytes", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
    // Not UTF-8, though they look like it: the whole text is read as Windows-1252.
    {"Overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
    {"Surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    {"AboveUnicode", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    {"CutShort", "ok \xE2\x82", "ok \xC3\xA2\xE2\x80\x9A"},
    {"UtfAndLatin1Mixed", "\xC3\xBC\xFC", "\xC3\x83\xC2\xBC\xC3\xBC"},
};

// The bytes in a text line and in a lamp type: as they are, and as UTF-8.
TEST(CInterface, TextsAsUtf8) {
  for (const Utf8Case& row : kUtf8Cases) {
    SCOPED_TRACE(row.name);
    LdtFixture fixture;
    fixture.lampSets[0][1] = row.bytes;
    const Handle c = Convert(WithLine(fixture, 10, row.bytes));
    ASSERT_EQ(candorix_ok(c.get()), 1);
    size_t size = 0;
    const char* text = candorix_text(c.get(), CANDORIX_LUMINAIRE_NUMBER, &size);
    EXPECT_EQ(std::string(text, size), row.bytes);
    text = candorix_text_utf8(c.get(), CANDORIX_LUMINAIRE_NUMBER, &size);
    EXPECT_EQ(std::string(text, size), row.utf8);
    EXPECT_EQ(text[size], '\0');
    text = candorix_lamp_type(c.get(), 0, &size);
    EXPECT_EQ(std::string(text, size), row.bytes);
    text = candorix_lamp_type_utf8(c.get(), 0, &size);
    EXPECT_EQ(std::string(text, size), row.utf8);
  }
}

// Memory that runs out at any one allocation: candorix_convert gives no
// conversion or a whole one; an output that can't be formatted is null with
// size 0, and the same conversion gives it once memory is back.
TEST(CInterface, OutOfMemoryAtEachAllocation) {
  const std::string input = Valid(ThreeLampSets());
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(input));
  std::vector<std::string> expected(3);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(record.FormatIes(expected[i], "lamp.ldt", static_cast<std::int32_t>(i)));
  }
  // Gives either the bytes or "null/" with the size, so a failed call shows up in a comparison as
  // readable text.
  const auto output = [](const candorix_conversion* c, std::size_t index) {
    size_t size = kUnset;
    const unsigned char* bytes = candorix_output_bytes(c, index, &size);
    if (bytes == nullptr) return "null/" + std::to_string(size);
    return std::string(reinterpret_cast<const char*>(bytes), size);
  };

  // Each round lets a later allocation fail: n = 0 the first, n = 1 the next. The loop ends with
  // the first round in which the conversion finishes before allocation n is reached, and that
  // round alone checks a whole conversion.
  bool failed = true;
  long failures = 0;
  for (long n = 0; failed; ++n) {
    // A stop for the case that the failure is reported for ever; without it the loop might never
    // end.
    ASSERT_LT(n, 100000);
    candorix_conversion* c = nullptr;
    failed = WithAllocationFailing(
        n, [&] { c = candorix_convert(input.data(), input.size(), "lamp.ldt", 8); });
    // Holds in both directions: a failed allocation must not give a partly filled conversion, and
    // without a failure there must be one.
    EXPECT_EQ(c == nullptr, failed) << "allocation " << n;
    failures += failed ? 1 : 0;
    if (c == nullptr) {
      EXPECT_EQ(candorix_error(c), CANDORIX_ERROR_OUT_OF_MEMORY);
      continue;
    }
    EXPECT_EQ(candorix_output_count(c), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(output(c, i), expected[i]) << "allocation " << n;
    candorix_free(c);
  }

  EXPECT_GT(failures, 3);  // the conversion allocates, and each of those failed once

  failed = true;
  failures = 0;
  for (long n = 0; failed; ++n) {
    ASSERT_LT(n, 100000);
    // A new conversion for each round, since one that already holds output 1 would return it
    // without formatting. It is made before the failure is armed, so only the formatting can fail.
    const Handle c = Convert(input);
    const unsigned char* bytes = nullptr;
    size_t size = kUnset;
    // `size` starts as kUnset, so the 0 expected after a failure must have been written by the
    // call.
    failed = WithAllocationFailing(n, [&] { bytes = candorix_output_bytes(c.get(), 1, &size); });
    failures += failed ? 1 : 0;
    if (failed) {
      EXPECT_EQ(bytes, nullptr) << "allocation " << n;
      EXPECT_EQ(size, 0u) << "allocation " << n;
    } else {
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes), size), expected[1]);
    }
    // Asked again with memory available: the failed attempt must leave nothing behind that spoils
    // the same output or, on the next line, another one.
    EXPECT_EQ(output(c.get(), 1), expected[1]) << "allocation " << n;
    EXPECT_EQ(output(c.get(), 0), expected[0]) << "allocation " << n;
  }
  EXPECT_GT(failures, 0);
}

// 2,000 lamp sets over 360 x 300 intensities: about half a megabyte in, and
// about 1.5 GB out in all. Converted output by output in a child process,
// the peak stays well below what a few dozen outputs would hold.
TEST(CInterface, ManyOutputsOneAtATime) {
#if defined(_WIN32)
  GTEST_SKIP() << "measures a child's peak memory with fork and wait4";
#else
  constexpr std::uint64_t kMiB = 1024 * 1024;
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.clear();
  fixture.gammaAngles.clear();
  for (int c = 0; c < 360; ++c) fixture.cAngles.push_back(std::to_string(c));
  // std::to_string gives six decimals and five characters are kept: 0.6 becomes "0.600" and the
  // last angle, 299 * 0.6, becomes "179.4". The one decimal that matters is never cut off.
  for (int g = 0; g < 300; ++g) fixture.gammaAngles.push_back(std::to_string(g * 0.6).substr(0, 5));
  // 360 x 300 values of two digits and a line end are 432,000 bytes, and the 2,000 lamp sets on
  // the next line add 28 bytes each, 56,000 in all. With the angles and the header this falls
  // between the two limits checked below.
  fixture.intensities.assign(360, std::vector<std::string>(300, "17"));
  fixture.lampSets.assign(2000, {"1", "LED", "1000", "3000", "80", "10"});
  const std::string input = Valid(fixture);
  ASSERT_GT(input.size(), 450'000u);
  ASSERT_LT(input.size(), 550'000u);
  {
    // In a block of its own, so that the record and the formatted output are gone before the fork
    // and the child doesn't start with them.
    LuminaireData record;
    ASSERT_TRUE(record.ParseEulumdat(input));
    // One output has to exceed 1 GiB / 2000, about 537,000 bytes. Otherwise holding all of them
    // would not stand out clearly against the limit, and the test would prove little.
    std::string one;
    ASSERT_TRUE(record.FormatIes(one, "lamp.ldt", 0));
    // All of them at once would be more than 64 MB many times over.
    ASSERT_GT(one.size() * 2000, 16 * 64 * kMiB);
  }

  // The peak is measured for a separate process, because that of the test program itself would
  // include whatever earlier tests have used.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child leaves through _exit and never returns from this block; otherwise it would run the
  // rest of the tests a second time and write the parent's buffered output again.
  if (child == 0) {
    candorix_conversion* c = candorix_convert(input.data(), input.size(), "lamp.ldt", 8);
    // The exit status is the only thing the parent learns: 2 is a wrong output count, 3 a file
    // that the record refuses and 4 an output that differs. A later problem replaces the number of
    // an earlier one.
    int status = candorix_output_count(c) == 2000 ? 0 : 2;
    // Each output as the record formats it, the expected one made in one
    // reused string.
    LuminaireData record;
    if (!record.ParseEulumdat(input)) status = 3;
    std::string expected;
    for (std::size_t i = 0; i < candorix_output_count(c); ++i) {
      size_t size = 0;
      const unsigned char* bytes = candorix_output_bytes(c, i, &size);
      // Reusing one string keeps the comparison itself from adding to the peak: its buffer stays
      // at about the size of a single output.
      expected.clear();
      if (bytes == nullptr ||
          !record.FormatIes(expected, "lamp.ldt", static_cast<std::int32_t>(i)) ||
          std::string_view(reinterpret_cast<const char*>(bytes), size) != expected) {
        status = 4;
      }
    }
    candorix_free(c);
    ::_exit(status);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the resource usage of this one child together with its status.
  ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
  // Fails if a signal ended the child, such as a crash, when there is no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A sanitized build needs room for its shadow memory and quarantine.
  const std::uint64_t bound = 64 * kMiB + (CANDORIX_SANITIZED_BINARY ? 64 * kMiB : 0);
  // Linux reports ru_maxrss in kilobytes, hence the factor. With outputs of about 750 kB each, 64
  // MiB would be full after some 90 of the 2,000, so a conversion that kept them all can't pass.
  EXPECT_LE(static_cast<std::uint64_t>(usage.ru_maxrss) * 1024, bound);
  std::cout << "peak resident memory of the child: " << usage.ru_maxrss / 1024 << " MB\n";
#endif
}

}  // namespace
}  // namespace candorix::test
