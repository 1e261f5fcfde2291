// The line steps of the print-row builder: observations, tasks, items,
// origin items and other concepts.
#include "printing/auxiliarcomprobantes.h"

void AuxiliarComprobantes::PasoObservacionesEncabezado()
{
}

void AuxiliarComprobantes::PasoTareas()
{
}

void AuxiliarComprobantes::PasoItems()
{
}

void AuxiliarComprobantes::PasoItemsOrigen()
{
}

void AuxiliarComprobantes::PasoOtrosConceptos()
{
}

void AuxiliarComprobantes::PasoObservacionesPie()
{
}

void AuxiliarComprobantes::PasoActualizaEncabezado()
{
}
