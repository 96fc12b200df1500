#ifndef STOICHIOMETRY_TESTS_CAPTURE_H
#define STOICHIOMETRY_TESTS_CAPTURE_H

#include <iostream>
#include <sstream>
#include <string>

// Sends std::cout into a string for as long as it lives.
class CaptureCout {
 public:
  CaptureCout() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~CaptureCout() { std::cout.rdbuf(saved_); }
  CaptureCout(const CaptureCout&) = delete;
  CaptureCout& operator=(const CaptureCout&) = delete;

  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* saved_;
};

#endif  // STOICHIOMETRY_TESTS_CAPTURE_H
