/*
 * Sends the end grid's score choices, the score buttons' values and the grid's clear request to
 * the sheet, each through runCommand so that a failure is reported through the dialogs, and
 * repaints the grid after each one. When the sheet marks the grid dirty, one zero-delay timer runs
 * the sheet's endGridDrawn step. Notices that come before that timer fires only repaint the grid.
 */
#include "scoreentry.h"

#include "commandrunner.h"
#include "endgridwidget.h"
#include "entrypanel.h"

#include "sheet/sheet.h"

#include <QTimer>
#include <QToolButton>

namespace velquon {

ScoreEntry::ScoreEntry(Sheet &sheet, UserDialogs &dialogs, EntryPanel &panel, QObject *parent)
    : QObject(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
    , endGrid(panel.endGrid())
{
    connect(endGrid, &EndGridWidget::scoreChosen, this, &ScoreEntry::enterScore);
    connect(endGrid, &EndGridWidget::endCleared, this, [this] {
        runCommand(m_dialogs, [this] { m_sheet.clearEnd(); });
        endGrid->update();
    });
    connect(endGrid, &EndGridWidget::paintFailed, this, &ScoreEntry::reportPaintFailure);
    m_sheet.onEndGridDirty = [this] { scheduleEndGridDrawing(); };
    // The sheet may already be dirty before the callback is installed, so an earlier request is
    // caught here.
    if (m_sheet.endGridDirty())
        scheduleEndGridDrawing();

    // Buttons exist for every value from 0 through 60, which is 61 connections, and each lambda
    // keeps its own copy of value.
    for (int value = 0; value <= 60; ++value)
        connect(panel.scoreButton(value), &QToolButton::clicked, this, [this, value] {
            enterScore(value);
        });
}

void ScoreEntry::enterScore(int value)
{
    runCommand(m_dialogs, [&] { m_sheet.enterScore(value); });
    endGrid->update();
}

void ScoreEntry::scheduleEndGridDrawing()
{
    // Each new drawing round allows a cell failure to be reported again.
    m_paintFailureShown = false;
    endGrid->update();
    if (m_drawQueued)
        return;
    m_drawQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_drawQueued = false;
        runCommand(m_dialogs, [this] { m_sheet.endGridDrawn(); });
        endGrid->update();
    });
}

void ScoreEntry::reportPaintFailure(const QString &message)
{
    // A cell that cannot be drawn is reported once, not at every repaint of the grid.
    if (m_paintFailureShown)
        return;
    m_paintFailureShown = true;
    // The box opens after the current event has returned, not inside the handler that reported the
    // failure.
    QTimer::singleShot(0, this, [this, message] { showError(m_dialogs, message); });
}

} // namespace velquon
