/*
 * Stands in for the program's dialogs in tests. Button answers and file-dialog results are queued
 * beforehand through chained answer() and file() calls, then handed out first in, first out. Each
 * ask() or chooseFile() first records the request, with its buttons as captions. If its queue is
 * empty it then throws std::logic_error, so an unplanned dialog fails the test while still showing
 * in asked(). allAnswered() reports whether every scripted answer was used.
 */
#pragma once

#include "platform/userdialogs.h"

#include <QStringList>

#include <deque>
#include <stdexcept>

namespace velquon {

// Answers the boxes and file dialogs in the order scripted, and records what was asked.
class ScriptedDialogs : public UserDialogs
{
public:
    struct Asked
    {
        DialogRequest::Kind kind;
        QString caption;
        QString text;
        QStringList buttons;
        QString fileName; // file dialogs: the name filled in
    };

    ScriptedDialogs &answer(DialogButton button)
    {
        m_answers.push_back(button);
        return *this;
    }
    // An empty optional is queued and returned as it stands, for a file dialog that yields no
    // path.
    ScriptedDialogs &file(std::optional<QString> path)
    {
        m_files.push_back(std::move(path));
        return *this;
    }

    DialogButton ask(const DialogRequest &request) override
    {
        record(request);
        if (m_answers.empty())
            throw std::logic_error("unexpected box: " + request.text.toStdString());
        const DialogButton button = m_answers.front();
        m_answers.pop_front();
        return button;
    }
    std::optional<QString> chooseFile(const DialogRequest &request) override
    {
        record(request);
        if (m_files.empty())
            throw std::logic_error("unexpected file dialog");
        auto path = m_files.front();
        m_files.pop_front();
        return path;
    }

    const QList<Asked> &asked() const { return m_asked; }
    bool allAnswered() const { return m_answers.empty() && m_files.empty(); }

private:
    void record(const DialogRequest &request)
    {
        QStringList buttons;
        for (DialogButton b : request.buttons)
            buttons << buttonCaption(b);
        m_asked.append({request.kind, request.caption, request.text, buttons, request.fileName});
    }

    std::deque<DialogButton> m_answers;
    std::deque<std::optional<QString>> m_files;
    QList<Asked> m_asked;
};

} // namespace velquon
