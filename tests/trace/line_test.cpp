// The tracer's trace lines, written straight into text (LineFields), against
// the same fields built as Json and dumped by the JSON library (JsonFields,
// which the replay compares with): every field reads back as the same
// value of the same JSON type, and everything but a real is the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "line.h"
#include "record.h"

namespace {

using qtrace::Json;

// One object's fields, written once through each kind of fields.
using Fill = std::function<void(qtrace::JsonFields &, qtrace::LineFields &)>;

struct Written {
  std::string line;  // LineFields' text
  std::string dump;  // JsonFields' object, dumped
};

Written write_both(const Fill &fill) {
  Json object = Json::object();
  qtrace::JsonFields json(object);
  std::string line = "{";
  qtrace::LineFields text(line);
  fill(json, text);
  line += "}";
  return {line, object.dump()};
}

template <typename T>
Fill value(T v) {
  return [v](qtrace::JsonFields &j, qtrace::LineFields &l) {
    j.value("x", v);
    l.value("x", v);
  };
}

// Reads back as the same values of the same types: dumping what was read
// prints each real by the library's own rule, so equal dumps mean equal
// doubles, and an integer never comes back as a real or the other way.
void expect_same_json(const Written &w) {
  Json read;
  ASSERT_NO_THROW(read = Json::parse(w.line)) << w.line;
  EXPECT_EQ(read.dump(), w.dump) << "written as " << w.line;
}

TEST(TraceLine, IntegersAreTheLibrarysBytes) {
  const std::vector<Fill> cases = {
      value<qda_int16_t>(0),
      value<qda_int16_t>(std::numeric_limits<qda_int16_t>::min()),
      value<qda_int16_t>(std::numeric_limits<qda_int16_t>::max()),
      value<qda_int32_t>(-1),
      value<qda_int32_t>(std::numeric_limits<qda_int32_t>::min()),
      value<qda_int32_t>(std::numeric_limits<qda_int32_t>::max()),
      value<qda_status_t>(static_cast<qda_status_t>(0xBFFF009EU)),
      value<qda_session_t>(0),
      value<qda_session_t>(std::numeric_limits<qda_session_t>::max()),
      value<int>(7),
  };
  for (const Fill &f : cases) {
    const Written w = write_both(f);
    EXPECT_EQ(w.line, w.dump);
    expect_same_json(w);
  }
}

TEST(TraceLine, RealsReadBackExactlyAndStayReals) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> cases = {0.0,
                                     -0.0,
                                     0.1,
                                     1.0 / 3.0,
                                     -2.5,
                                     20000.0,
                                     1e15,
                                     1e16,
                                     1e21,
                                     123456789012345680.0,
                                     1e-5,
                                     0.000123,
                                     std::nextafter(1.0, 2.0),
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::max(),
                                     inf,
                                     -inf,
                                     std::numeric_limits<double>::quiet_NaN()};
  for (double v : cases) {
    const Written w = write_both(value(v));
    expect_same_json(w);
    const Json read = Json::parse(w.line)["x"];
    if (std::isfinite(v)) {
      ASSERT_TRUE(read.is_number_float()) << w.line;
      const double back = read.get<double>();
      EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << w.line;
    } else {
      EXPECT_TRUE(read.is_null()) << w.line;
    }
  }
}

TEST(TraceLine, TextsAreTheLibrarysBytes) {
  std::string every_byte;
  for (int b = 255; b >= 0; --b) every_byte += static_cast<char>(b);
  const std::vector<std::string> cases = {"",
                                          "VXI0::8::INSTR",
                                          "quote \" backslash \\ slash /",
                                          "\b\f\n\r\t\x01\x1f\x7f",
                                          "caf\xe9 \xff\x80",
                                          every_byte};
  for (const std::string &t : cases) {
    const Written w = write_both([&t](qtrace::JsonFields &j, qtrace::LineFields &l) {
      j.text("x", t.data(), t.size());
      l.text("x", t.data(), t.size());
    });
    EXPECT_EQ(w.line, w.dump);
    expect_same_json(w);
    std::string back;
    ASSERT_TRUE(qtrace::text_bytes(Json::parse(w.line)["x"].get<std::string>(), &back));
    EXPECT_EQ(back, t);
  }
}

TEST(TraceLine, ArraysNullsAndSeveralFields) {
  const double reals[] = {1.5, -0.25, std::nan(""), 3.0};
  const qda_int16_t words[] = {-32768, -1, 0, 32767};
  const qda_int32_t ints[] = {5, -6};
  const Fill all = [&](qtrace::JsonFields &j, qtrace::LineFields &l) {
    auto both = [&](auto &&put) {
      put(j);
      put(l);
    };
    both([&](auto &f) { f.value("session", qda_session_t{4000000000U}); });
    both([&](auto &f) { f.array("data", "values", 8192, reals, 4); });
    both([&](auto &f) { f.array("raw", "words16", 4, words, 4); });
    both([&](auto &f) { f.array("ids", "values", 2, ints, 0); });
    both([&](auto &f) { f.array("none", "values", 3, static_cast<const double *>(nullptr), 0); });
    both([&](auto &f) { f.null("count"); });
    both([&](auto &f) { f.text("name", "a\"b", 3); });
  };
  const Written w = write_both(all);
  expect_same_json(w);
  EXPECT_EQ(Json::parse(w.line)["data"]["values"].size(), 4u);
  EXPECT_TRUE(Json::parse(w.line)["data"]["values"][2].is_null());
  // Without reals, the very bytes.
  const Written exact = write_both([&](qtrace::JsonFields &j, qtrace::LineFields &l) {
    j.array("raw", "words16", 4, words, 4);
    l.array("raw", "words16", 4, words, 4);
    j.array("ids", "values", 2, ints, 1);
    l.array("ids", "values", 2, ints, 1);
    j.null("count");
    l.null("count");
  });
  EXPECT_EQ(exact.line, exact.dump);
}

}  // namespace
