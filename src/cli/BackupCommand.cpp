// kt41ctl write --backup FILE: the controller's configuration is saved before
// the write replaces it; a backup that fails stops the write.
#include "Kt41Ctl.h"

#include "service/Session.h"

namespace kt41::cli {

void Kt41Ctl::ReportFailedBackup(const service::BackupOutcome& backup) {
    if (!backup.Read) {
        const std::string why = ExchangeFailure();
        Fail("не удалось прочитать настройку контроллера для резервной копии" +
             (why.empty() ? "" : " (" + why + ")") + "; запись не выполнена");
        return;
    }
    Fail("резервная копия не сохранена в «" + backup.Path + "» (" + backup.Why +
         "); запись не выполнена");
}

} // namespace kt41::cli
