#pragma once

// A disk that fails on demand, for what the engine does when a write fails
// part-way through a transaction (a full disk, an I/O error on a network
// drive). While an object lives, SQLite's default filesystem passes through
// it, so the connections the layer under test opens use it, and every new
// connection knows the SQL function rc_prueba_falla_escritura(code): from
// the moment a statement calls it, every write of the process fails with
// that SQLite code (10 an I/O error, 13 a full disk) until sana().
class DiscoFallido
{
public:
    DiscoFallido();
    ~DiscoFallido();
    DiscoFallido(const DiscoFallido &) = delete;
    DiscoFallido &operator=(const DiscoFallido &) = delete;

    bool ok() const { return m_ok; }
    // Writes work again.
    void sana();
    // Writes refused since the last sana().
    int rechazadas() const;

private:
    bool m_ok = false;
};
