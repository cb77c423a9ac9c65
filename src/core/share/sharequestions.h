#pragma once

#include <QString>

namespace velquon {

class Sheet;
class ShareSession;
class UserDialogs;
struct PendingConflict;

// The question for a conflict: which archer and column, this station's value and the other
// one; はい keeps this station's value.
QString conflictQuestion(const Sheet &sheet, const PendingConflict &conflict);
// Asks the operator about every waiting conflict, oldest first, and resolves each as
// answered. The cell shows this station's value until it is answered.
void askConflicts(ShareSession &session, const Sheet &sheet, UserDialogs &dialogs);

} // namespace velquon
