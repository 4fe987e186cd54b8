#include "tools/common/PickList.h"

#include "core/forms/LookByState.h"
#include "core/model/PickProcessing.h"
#include "core/model/ProgramState.h"
#include "platform/datagrid/DataGrid.h"
#include "platform/desktop/FormCaption.h"

#include <QPointer>

namespace tools {

void AddPickListColumns(platform::DataGrid* grid, std::initializer_list<PickListColumn> columns, int stateColumn)
{
    for (const PickListColumn& each : columns) {
        platform::DataGridColumn* column = grid->addColumn();
        column->setName(QString::fromLatin1(each.name));
        column->setCaption(QString::fromLatin1(each.caption));
        column->setWidth(each.width);
        column->setVisible(each.visible);
        column->setAlignment(each.alignment);
        column->setNumberFormat(QString::fromLatin1(each.numberFormat));
        column->setLocked(true);
    }
    grid->column(stateColumn)->setStyle(platform::DataGridColumn::StyleButton);
}

void AddPickStyleSets(platform::DataGrid* grid)
{
    grid->addStyleSet(QStringLiteral("Check")).picture = core::ImageIcon(core::IconCheckTicked);
    grid->addStyleSet(QStringLiteral("Conflict")).picture = core::ImageIcon(core::IconWarning);
}

void ShowPickState(platform::DataGrid* grid, int stateColumn, const core::Pick& pick)
{
    const bool conflict = pick.State >= 5 && pick.State <= 7;
    grid->column(stateColumn)->setCellStyleSet(conflict ? QStringLiteral("Conflict") : QStringLiteral("Check"));
}

void PickAgain(qint16 w, qint16 c, qint16 item, platform::FormCaption* caption)
{
    QPointer<platform::FormCaption> alive(caption);
    if (!core::MakePick(w, c, item, QStringLiteral(" ")))
        return;
    if (alive)
        alive->setSetting(6, true);
}

} // namespace tools
