// Shared fixture of the gateway unit tests.
#ifndef QDA_TEST_FIXTURE_H
#define QDA_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include "mexhost/host.h"
#include "recording_driver.h"

class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recording::reset();
    host::resetBlocks();
    // Back to the settings' defaults before every test.
    host::Array reset = host::text("-reset");
    host::call(0, {reset.get()});
    host::resetBlocks();
  }
  void TearDown() override { host::resetBlocks(); }

  // The message of a call that must fail.
  static std::string errorOf(int nlhs, const std::vector<const mxArray *> &inputs) {
    try {
      host::call(nlhs, inputs);
    } catch (const host::MexError &e) {
      return e.what();
    }
    return "<no error>";
  }
};

#endif
