/*
 * Exposes a score block's multiplier as a described field and writes it to the log, changing no
 * score.
 */
#include "game/gameplay/finish_table_score_each.h"

#include "engine/core/log.h"
#include "engine/serial/fields.h"

void FinishTableScoreEach::DescribeFields(carvex::Fields<FinishTableScoreEach>& f) {
  f.Field("ScoreTimes", &FinishTableScoreEach::ScoreTimes);
}

void FinishTableScoreEach::TriggerScoreGet() { carvex::Log::Info(carvex::Str("恭喜你获得分数：", ScoreTimes)); }
