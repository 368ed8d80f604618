/*
 * While the session is busy, only the job is reported and the page stays Other.
 */
#include "LineUse.h"

namespace kt41::service {

LineUse LineUseOf(const SessionState& state, LinePage current) {
    LineUse use;
    use.Job = state.Busy;
    if (!use.Job) {
        use.Page = current;
    }
    return use;
}

} // namespace kt41::service
