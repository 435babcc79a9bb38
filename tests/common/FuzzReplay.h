// Replays fuzz targets' corpora (fuzz/corpus/<name>) through the targets' entries, which
// veldmark_fuzz_replay compiles into the test executable as FuzzInput_<name>: every kept input and
// every seed passes the target's own checks in each test run, without libFuzzer. A failed check
// aborts the test program, as it stops the fuzzer.
#pragma once

#include "common/TestSupport.h"

#include <QDir>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

namespace testsupport {

struct FuzzTarget {
    const char* Name;
    int (*Entry)(const uint8_t* Data, size_t Size);
};

// The inputs of a fuzz target's corpus (fuzz/corpus/<target>), sorted by name.
inline QStringList fuzzCorpus(const QString& Target)
{
    const QDir corpus(sourcePath(QStringLiteral("fuzz/corpus/") + Target));
    QStringList files;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name))
        files << corpus.filePath(name);
    return files;
}

inline void replayFuzzCorpus(const FuzzTarget& Target)
{
    SCOPED_TRACE(Target.Name);
    const QStringList inputs = fuzzCorpus(QString::fromLatin1(Target.Name));
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QByteArray bytes = readBytes(input);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(Target.Entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), 0);
    }
}

} // namespace testsupport
