#include "MergeRule.h"

namespace kt41::history {

HourMerge MergeHour(const std::vector<HourRow>& rows, const std::optional<RecordContent>& answer) {
    std::optional<std::int64_t> same;     // the row holding this very content
    std::optional<std::int64_t> noRecord; // the row of an earlier "no record"
    int records = 0;                      // rows with a record
    for (const HourRow& row : rows) {
        if (row.Content == answer) {
            same = row.Id;
        }
        if (row.Content) {
            ++records;
        } else {
            noRecord = row.Id;
        }
    }
    HourMerge merge;
    merge.FirstRow = rows.empty();
    if (same) {
        // Read again as stored: kept once, and shown again should another
        // content have been read in between.
        merge.Touch = same;
        merge.Outcome = StoreOutcome::Same;
    } else if (!answer && records > 0) {
        merge.Outcome = StoreOutcome::KeptRecord;
    } else {
        merge.Insert = true;
        // The controller had nothing for the hour when it was read before;
        // now it has. An hour keeps either "no record" or records.
        merge.Drop = noRecord;
        merge.Outcome = records > 0 ? StoreOutcome::Conflict
                        : noRecord  ? StoreOutcome::Filled
                                    : StoreOutcome::New;
    }
    if (merge.Outcome == StoreOutcome::Conflict) {
        merge.ConflictVersions = records + 1;
    }
    return merge;
}

RunChange AddCoveredHour(std::optional<HourSpan> before, std::optional<HourNumber> nextRunEnd,
                         HourNumber hour) {
    RunChange change;
    if (before && before->Last >= hour) {
        change.Covered = true;
        return change;
    }
    change.DropNext = nextRunEnd.has_value();
    change.Run = {hour, nextRunEnd.value_or(hour)};
    if (before && before->Last == hour - 1) {
        change.ExtendRun = before->First;
        change.Run.First = before->First;
    }
    return change;
}

} // namespace kt41::history
