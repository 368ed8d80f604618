/*
 * Builds a group box listing stored configurations in a single-selection tree, with a compare
 * button and a load button under it. Each row keeps its snapshot id in column 0 under
 * Qt::UserRole; Picked reads it back from the current item, and each button emits its request only
 * when an item is current. Show refills the tree with its signals blocked and then emits
 * PickChanged once, so a listener sees one change per refill. The buttons start disabled and stay
 * so until the owner calls EnableActions.
 */
#include "SnapshotPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kt41::pages {

namespace {

// The column headings; a Row's Cells fill them in this order.
const QStringList kColumns{"№", "Время", "Вид", "Порт", "Адрес", "Пользователь"};

} // namespace

SnapshotPanel::SnapshotPanel(QWidget* parent) : QGroupBox(" Конфигурации прибора ", parent) {
    setObjectName("GroupBox_Snapshots");
    Tree_Snapshots = new QTreeWidget(this);
    Tree_Snapshots->setObjectName("Tree_Snapshots");
    Tree_Snapshots->setAccessibleName("Конфигурации прибора в истории");
    Tree_Snapshots->setRootIsDecorated(false);
    Tree_Snapshots->setUniformRowHeights(true);
    Tree_Snapshots->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree_Snapshots->setHeaderLabels(kColumns);
    Tree_Snapshots->header()->setStretchLastSection(true);
    Button_CompareSnapshot = new QPushButton("Сравнить с текущей", this);
    Button_CompareSnapshot->setObjectName("Button_CompareSnapshot");
    Button_CompareSnapshot->setToolTip(
        "Сравнить выбранную конфигурацию с настройкой, открытой в программе");
    Button_LoadSnapshot = new QPushButton("Загрузить", this);
    Button_LoadSnapshot->setObjectName("Button_LoadSnapshot");
    Button_LoadSnapshot->setToolTip("Загрузить выбранную конфигурацию в программу, как из файла; "
                                    "в прибор она попадёт только по «Записать»");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_CompareSnapshot);
    buttons->addWidget(Button_LoadSnapshot);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tree_Snapshots, 1);
    layout->addLayout(buttons);

    // Any change of the current item, clearing included, emits PickChanged, except inside Show,
    // where the tree's signals are blocked.
    connect(Tree_Snapshots, &QTreeWidget::currentItemChanged, this, [this] { emit PickChanged(); });
    connect(Button_CompareSnapshot, &QPushButton::clicked, this, [this] {
        if (const auto id = Picked()) {
            emit CompareRequested(*id);
        }
    });
    connect(Button_LoadSnapshot, &QPushButton::clicked, this, [this] {
        if (const auto id = Picked()) {
            emit LoadRequested(*id);
        }
    });
    EnableActions(false, false);
}

void SnapshotPanel::Show(const std::vector<Row>& rows) {
    {
        // Without the blocker, clear and setCurrentItem would each emit currentItemChanged; the
        // single PickChanged below runs once the blocker has gone out of scope.
        const QSignalBlocker quiet(Tree_Snapshots);
        Tree_Snapshots->clear();
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(Tree_Snapshots, row.Cells);
            // The id goes in as qlonglong, the type Picked converts it back from.
            item->setData(0, Qt::UserRole, QVariant(qlonglong(row.Id)));
        }
        if (Tree_Snapshots->topLevelItemCount() > 0) {
            Tree_Snapshots->setCurrentItem(Tree_Snapshots->topLevelItem(0));
        }
        // Every column but the last is sized to its contents, since the last one stretches to fill
        // the width: with six headings, columns 0 to 4.
        for (int column = 0; column + 1 < Tree_Snapshots->columnCount(); ++column) {
            Tree_Snapshots->resizeColumnToContents(column);
        }
    }
    emit PickChanged();
}

// Empty when no item is current, as after Show with no rows.
std::optional<std::int64_t> SnapshotPanel::Picked() const {
    const QTreeWidgetItem* item = Tree_Snapshots->currentItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return std::int64_t(item->data(0, Qt::UserRole).toLongLong());
}

void SnapshotPanel::EnableActions(bool compare, bool load) {
    Button_CompareSnapshot->setEnabled(compare);
    Button_LoadSnapshot->setEnabled(load);
}

} // namespace kt41::pages
