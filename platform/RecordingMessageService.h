// A message service for tests: it records every box, question and balloon instead of showing
// it and answers questions from a queue. It installs itself while it exists.
#pragma once

#include "platform/MessageService.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace platform {

struct ShownMessage {
    MessageKind Kind = MessageKind::Information;
    QString Caption; // the box's caption or the balloon's title
    QString Text;
    MessageButtons Buttons;    // questions only
    std::optional<QFont> Font; // questions only
    BalloonRequest Balloon;    // balloons only
};

class RecordingMessageService final : public MessageService {
public:
    RecordingMessageService();
    ~RecordingMessageService() override;
    RecordingMessageService(const RecordingMessageService&) = delete;
    RecordingMessageService& operator=(const RecordingMessageService&) = delete;

    void ShowMessage(MessageKind Kind, const QString& Caption, const QString& Text) override;
    // Takes the next queued answer; with an empty queue it answers Cancel, No or Abort (the first
    // of them offered, else the first button offered) and counts the question in Unanswered.
    MessageButton Ask(const QuestionRequest& Request) override;
    void ShowBalloon(const BalloonRequest& Request) override;
    void CloseBalloon() override;
    // Takes the next queued text answer (none: Cancel); with an empty queue it cancels and counts
    // the question in Unanswered.
    std::optional<QString> AskText(const TextQuestionRequest& Request) override;

    // Queues the answer to the next question.
    void Answer(MessageButton Button) { Answers.enqueue(Button); }
    // Queues the text typed into the next text question; AnswerTextCancel queues a Cancel.
    void AnswerText(const QString& Text) { TextAnswers.enqueue(Text); }
    void AnswerTextCancel() { TextAnswers.enqueue(std::nullopt); }
    // Messages of one kind, in the order shown.
    QList<ShownMessage> OfKind(MessageKind Kind) const;
    // The texts of the messages of one kind, in the order shown.
    QStringList TextsOfKind(MessageKind Kind) const;
    void Clear();

    QList<ShownMessage> Shown;
    QQueue<MessageButton> Answers;
    // The text questions asked, in order, and the queued answers to the next ones.
    QList<TextQuestionRequest> TextQuestions;
    QQueue<std::optional<QString>> TextAnswers;
    int Unanswered = 0;
    int BalloonCloses = 0;

private:
    MessageService* Previous_ = nullptr;
};

} // namespace platform
