#pragma once

#include <QtGlobal>

// Numbers and codes of the database access API, with the values the callers
// test. Kept as plain constants so that code written against the original
// API reads the same.
namespace ado {

// Error numbers raised by failing operations.
constexpr qint32 kErrConnectionOpen = 3705;       // the connection is already open
constexpr qint32 kErrConnectionClosed = 3704;     // operation on a closed object
constexpr qint32 kErrConnectionUnusable = 3709;   // the connection is closed or cannot be used
constexpr qint32 kErrNotAllowedInContext = 3219;  // e.g. close while an edit is pending
constexpr qint32 kErrItemNotFound = 3265;         // field name not in the collection
constexpr qint32 kErrNoCurrentRecord = 3021;      // BOF or EOF is true
constexpr qint32 kErrReadOnly = 3251;             // the recordset does not support updating
constexpr qint32 kErrUnspecified = -2147467259;   // 0x80004005, provider's unspecified failure
constexpr qint32 kErrCommandText = -2147217900;   // 0x80040E14, errors in the command text
constexpr qint32 kErrNoSuchTable = -2147217865;   // 0x80040E37, table or view does not exist
constexpr qint32 kErrIntegrity = -2147217873;     // 0x80040E2F, integrity violation
constexpr qint32 kErrTimeout = -2147217871;       // 0x80040E31, query timed out
constexpr qint32 kErrDataOverflow = -2147217833;  // 0x80040E57, value too long for its column
constexpr qint32 kErrRowNotFound = -2147217864;   // 0x80040E38, row to update no longer there
constexpr qint32 kErrCantConvert = -2147217913;   // 0x80040E07, a value that cannot be converted
constexpr qint32 kErrParameterMissing = -2147217904; // 0x80040E10, no value given for a parameter

// SQL Server native codes that callers test.
constexpr qint32 kNativeTruncation = 8152;
constexpr qint32 kNativeTruncationNamed = 2628; // 8152 naming table, column and value (newer servers)
constexpr qint32 kNativeDuplicateKey = 2627;
constexpr qint32 kNativeDuplicateIndex = 2601;  // duplicate key in a unique index
constexpr qint32 kNativeConstraint = 547;
constexpr qint32 kNativeStatementTerminated = 3621; // notice after a failed statement
constexpr qint32 kNativeSingleUser = 924; // the database is open elsewhere and takes one user (machine) at a time

// Object state.
constexpr int adStateClosed = 0;
constexpr int adStateOpen = 1;

// Cursor location, cursor types, lock types.
constexpr int adUseServer = 2;
constexpr int adUseClient = 3;
constexpr int adOpenForwardOnly = 0;
constexpr int adOpenKeyset = 1;
constexpr int adOpenDynamic = 2;
constexpr int adOpenStatic = 3;
constexpr int adLockReadOnly = 1;
constexpr int adLockPessimistic = 2;
constexpr int adLockOptimistic = 3;
constexpr int adLockBatchOptimistic = 4;

// Isolation level used by the program.
constexpr int adXactReadUncommitted = 256;
constexpr int adXactReadCommitted = 4096;

// AbsolutePosition outside the rows.
constexpr qint32 adPosUnknown = -1;
constexpr qint32 adPosBOF = -2;
constexpr qint32 adPosEOF = -3;

// OpenSchema kinds.
constexpr int adSchemaColumns = 4;
constexpr int adSchemaTables = 20;

// Field type codes (DataTypeEnum) that fields report.
constexpr int adEmpty = 0;
constexpr int adSmallInt = 2;
constexpr int adInteger = 3;
constexpr int adSingle = 4;
constexpr int adDouble = 5;
constexpr int adCurrency = 6;
constexpr int adDate = 7;
constexpr int adBSTR = 8;
constexpr int adBoolean = 11;
constexpr int adTinyInt = 16;
constexpr int adBigInt = 20;
constexpr int adGUID = 72;
constexpr int adBinary = 128;
constexpr int adChar = 129;
constexpr int adWChar = 130;
constexpr int adNumeric = 131;
constexpr int adDBDate = 133;
constexpr int adDBTime = 134;
constexpr int adDBTimeStamp = 135;
constexpr int adVarChar = 200;
constexpr int adLongVarChar = 201;
constexpr int adVarWChar = 202;
constexpr int adLongVarWChar = 203;
constexpr int adVarBinary = 204;
constexpr int adLongVarBinary = 205;

} // namespace ado
