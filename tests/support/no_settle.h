#pragma once
// A fixture of the layers below the settle (the ranking, the exports of stored rows): what a test
// writes stays as written while it lives, so that what the test sees is its own code's work.

#include "core/round_marks.h"

namespace ryvale::test {

class NoSettle {
 public:
  NoSettle() : saved_(round_marks::GetSettler()) { round_marks::SetSettler(nullptr); }
  ~NoSettle() { round_marks::SetSettler(saved_); }
  NoSettle(const NoSettle&) = delete;
  NoSettle& operator=(const NoSettle&) = delete;

 private:
  round_marks::Settler* saved_;
};

}  // namespace ryvale::test
