#pragma once

#include "platform/userdialogs.h"

class QWidget;

namespace velquon {

// The desktop's dialogs for the core's questions, messages and file choices.
class QtUserDialogs : public UserDialogs
{
public:
    explicit QtUserDialogs(QWidget *parent = nullptr);
    void setParent(QWidget *parent) { m_parent = parent; }
    // The folder the file dialogs open in.
    void setDirectory(const QString &directory) { m_directory = directory; }

    DialogButton ask(const DialogRequest &request) override;
    std::optional<QString> chooseFile(const DialogRequest &request) override;

private:
    QWidget *m_parent;
    QString m_directory;
};

} // namespace velquon
