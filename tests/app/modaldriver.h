#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows that the code under test opens, one step per window:
// step n runs on the n-th modal window that becomes active. A step that finds no
// new window within its time limit is recorded as missed. Bounded in time.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit ModalDriver(QList<Step> steps, int stepTimeoutMs = 5000)
        : m_steps(std::move(steps)), m_stepTimeoutMs(stepTimeoutMs)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_deadline = QDeadlineTimer(m_stepTimeoutMs);
        if (!m_steps.isEmpty())
            m_timer.start();
    }

    int done() const { return m_done; }
    bool missed() const { return m_missed; }
    bool finished() const { return m_done == m_steps.size(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_last && modal->isVisible()) {
            m_last = modal;
            m_steps[m_done++](modal);
            m_deadline = QDeadlineTimer(m_stepTimeoutMs);
        } else if (m_deadline.hasExpired()) {
            m_missed = true;
            m_timer.stop();
            // Leave no window hanging: close what is open so the caller returns.
            if (modal)
                modal->close();
        }
        if (finished())
            m_timer.stop();
    }

    QList<Step> m_steps;
    int m_stepTimeoutMs;
    int m_done = 0;
    bool m_missed = false;
    QPointer<QWidget> m_last;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
};
