#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace kt41::pages {

// The configurations of a controller kept in the history, newest first, one
// row each (number, time, kind, port, address, user), with "Сравнить с
// текущей" and "Загрузить" for the one picked. It only shows: what the
// buttons do, and when they may, the archive page decides.
class SnapshotPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SnapshotPanel(QWidget* parent = nullptr);

    struct Row {
        std::int64_t Id = 0;
        QStringList Cells; // as many as the columns
    };
    // Shows `rows` in place of those shown; the first is picked.
    void Show(const std::vector<Row>& rows);
    // The snapshot picked; nothing when the list is empty.
    std::optional<std::int64_t> Picked() const;
    void EnableActions(bool compare, bool load);

    QTreeWidget* Tree_Snapshots = nullptr;
    QPushButton* Button_CompareSnapshot = nullptr; // "Сравнить с текущей"
    QPushButton* Button_LoadSnapshot = nullptr;    // "Загрузить"

signals:
    void CompareRequested(std::int64_t id);
    void LoadRequested(std::int64_t id);
    void PickChanged();
};

} // namespace kt41::pages
