/*
 * Becomes the installed message service on construction and puts the former one back on
 * destruction, so overlapping objects must end in reverse order of creation. Calls append to
 * public lists that a test reads afterwards, while questions draw on answers queued beforehand.
 * Button and text questions have separate queues but share the Unanswered count.
 */
#include "platform/RecordingMessageService.h"

namespace platform {

RecordingMessageService::RecordingMessageService() : Previous_(InstallMessageService(this))
{
}

RecordingMessageService::~RecordingMessageService()
{
    InstallMessageService(Previous_);
}

void RecordingMessageService::ShowMessage(MessageKind Kind, const QString& Caption, const QString& Text)
{
    ShownMessage m;
    m.Kind = Kind;
    m.Caption = Caption;
    m.Text = Text;
    Shown.append(m);
}

MessageButton RecordingMessageService::Ask(const QuestionRequest& Request)
{
    ShownMessage m;
    m.Kind = MessageKind::Question;
    m.Caption = Request.Caption;
    m.Text = Request.Text;
    m.Buttons = Request.Buttons;
    m.Font = Request.Font;
    Shown.append(m);
    // A queued button is returned as it is, without a check that Request offers it.
    if (!Answers.isEmpty())
        return Answers.dequeue();
    ++Unanswered;
    // With Yes and No offered and nothing queued, Cancel is passed over and No is returned.
    for (auto b : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
        if (Request.Buttons.testFlag(b))
            return b;
    // Doubling walks the single-bit button values upward, so the lowest one offered wins.
    for (unsigned bit = unsigned(MessageButton::FirstButton); bit <= unsigned(MessageButton::LastButton);
         bit <<= 1)
        if (Request.Buttons.testFlag(MessageButton(bit)))
            return MessageButton(bit);
    return MessageButton::NoButton;
}

void RecordingMessageService::ShowBalloon(const BalloonRequest& Request)
{
    ShownMessage m;
    m.Kind = MessageKind::Balloon;
    m.Caption = Request.Title;
    m.Text = Request.Text;
    m.Balloon = Request;
    Shown.append(m);
}

void RecordingMessageService::CloseBalloon()
{
    ++BalloonCloses;
}

std::optional<QString> RecordingMessageService::AskText(const TextQuestionRequest& Request)
{
    TextQuestions.append(Request);
    // A queued nullopt is a given answer too: it cancels without raising Unanswered.
    if (!TextAnswers.isEmpty())
        return TextAnswers.dequeue();
    ++Unanswered;
    return std::nullopt;
}

QList<ShownMessage> RecordingMessageService::OfKind(MessageKind Kind) const
{
    QList<ShownMessage> out;
    for (const ShownMessage& m : Shown)
        if (m.Kind == Kind)
            out.append(m);
    return out;
}

QStringList RecordingMessageService::TextsOfKind(MessageKind Kind) const
{
    QStringList out;
    for (const ShownMessage& m : Shown)
        if (m.Kind == Kind)
            out << m.Text;
    return out;
}

void RecordingMessageService::Clear()
{
    // Previous_ is left alone, so the object stays installed.
    Shown.clear();
    Answers.clear();
    TextQuestions.clear();
    TextAnswers.clear();
    Unanswered = 0;
    BalloonCloses = 0;
}

} // namespace platform
