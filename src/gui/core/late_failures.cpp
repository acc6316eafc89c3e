#include "gui/core/late_failures.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/prompter.h"
#include "gui/core/typed_ahead.h"
#include "office/office_service.h"

namespace ryvale::gui {

void ShowLateOfficeFailures(bool shown) {
  if (!shown) {
    office::SetLateFailureHandler({});
    return;
  }
  office::SetLateFailureHandler(TellLateFailure);
}

void TellLateFailure(const std::string& message) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [message] {
        HoldingKeysPrompter boxes;
        MsgBox(message, MsgButtons::kOk, MsgIcon::kExclamation, kAppTitle);
      },
      Qt::QueuedConnection);
}

}  // namespace ryvale::gui
