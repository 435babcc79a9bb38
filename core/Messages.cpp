/*
 * Defines the shared message globals; SaveMapSettings leaves its failure text in LastMessage.
 */
#include "core/Messages.h"

QString LastMessage;
bool SilentMode = false;
QString MessageTextArg;
