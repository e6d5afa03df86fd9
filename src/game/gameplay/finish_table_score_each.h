#pragma once
// FinishTableScoreEach: a score block of the finish table with its multiplier.

#include <cstdint>

#include "engine/scene/component.h"

namespace carvex {
template <typename C>
class Fields;
}  // namespace carvex

class FinishTableScoreEach : public carvex::Component {
 public:
  /// The block's score multiplier.
  int32_t ScoreTimes = 0;

  /// Logs the multiplier won.
  void TriggerScoreGet();

  static void DescribeFields(carvex::Fields<FinishTableScoreEach>& f);
};
