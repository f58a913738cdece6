// Culture: the symbols that number formatting and parsing use (decimal and
// group separators, signs, percent, not-a-number and infinity texts). There is
// one process-wide current culture, the invariant one unless the app sets
// another. Every culture that was ever current is kept for the life of the
// process, so the reference CurrentCulture() returns never dangles, even when
// another thread changes the culture meanwhile (cultures are set rarely).
#pragma once

#include <string>

namespace engine {

struct Culture {
  std::string name = "invariant";
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  std::string negativeSign = "-";
  std::string positiveSign = "+";
  std::string percentSymbol = "%";
  std::string perMilleSymbol = "\u2030";
  std::string nanSymbol = "NaN";
  std::string positiveInfinitySymbol = "Infinity";
  std::string negativeInfinitySymbol = "-Infinity";

  static const Culture& Invariant();
};

const Culture& CurrentCulture();
void SetCurrentCulture(Culture culture);

// Makes a culture current for the scope (tests, tools) and restores the
// previous one afterwards.
class ScopedCulture {
 public:
  explicit ScopedCulture(Culture culture);
  ~ScopedCulture();
  ScopedCulture(const ScopedCulture&) = delete;
  ScopedCulture& operator=(const ScopedCulture&) = delete;

 private:
  const Culture* previous_;
};

}  // namespace engine
