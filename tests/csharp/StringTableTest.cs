// A C# host of the C interface through P/Invoke: saves, loads back and compares a table (text
// outside the BMP included), and checks the causes of two refusals. Exit code 0 when all holds.
using System;
using System.IO;
using System.Runtime.InteropServices;

static class Native {
    const string Library = "stringloader_c";

    [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
    public static extern int sl_open(string name, out IntPtr table);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
    public static extern int sl_create(string name, out IntPtr table);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern uint sl_count(IntPtr table);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern IntPtr sl_get(IntPtr table, uint index, out uint length);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int sl_replace(IntPtr table, IntPtr[] strings, uint count);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern int sl_save(IntPtr table);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern void sl_close(IntPtr table);
    [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
    public static extern IntPtr sl_result_text(int result);
}

static class StringTableTest {
    const int SL_OK = 0, SL_NOT_FOUND = 1, SL_INVALID_STRING = 8;
    static int failures = 0;

    static void Expect(bool holds, string what) {
        if (!holds) {
            Console.WriteLine("FAILED: " + what);
            ++failures;
        }
    }

    static int Save(string path, string[] strings) {
        IntPtr table;
        int result = Native.sl_create(path, out table);
        if (result != SL_OK) return result;
        IntPtr[] units = new IntPtr[strings.Length];
        for (int i = 0; i < strings.Length; ++i) units[i] = Marshal.StringToHGlobalUni(strings[i]);
        try {
            result = Native.sl_replace(table, units, (uint)units.Length);
            if (result == SL_OK) result = Native.sl_save(table);
        } finally {
            foreach (IntPtr p in units) Marshal.FreeHGlobal(p);
            Native.sl_close(table);
        }
        return result;
    }

    static int Load(string path, out string[] strings) {
        IntPtr table;
        strings = null;
        int result = Native.sl_open(path, out table);
        if (result != SL_OK) return result;
        strings = new string[Native.sl_count(table)];
        for (uint i = 0; i < strings.Length; ++i) {
            uint length;
            strings[i] = Marshal.PtrToStringUni(Native.sl_get(table, i, out length), (int)length);
        }
        Native.sl_close(table);
        return SL_OK;
    }

    static int Main(string[] args) {
        string directory = args[0];
        string[] written = { "Hello", "Grüß", "\U0001F600", "таблица" };
        foreach (string name in new[] { "cs.txt", "cs.dat" }) {
            string path = Path.Combine(directory, name);
            Expect(Save(path, written) == SL_OK, "save " + name);
            string[] read;
            Expect(Load(path, out read) == SL_OK, "load " + name);
            Expect(read != null && string.Join("|", read) == string.Join("|", written), "same strings in " + name);
        }
        string[] none;
        int missing = Load(Path.Combine(directory, "missing.txt"), out none);
        Expect(missing == SL_NOT_FOUND && none == null, "a missing file is SL_NOT_FOUND");
        Expect(Marshal.PtrToStringAnsi(Native.sl_result_text(missing)) == "no such file or directory", "its text");
        Expect(Save(Path.Combine(directory, "bad.txt"), new[] { "two words" }) == SL_INVALID_STRING,
               "a string holding a space is SL_INVALID_STRING");
        Console.WriteLine(failures == 0 ? "C# host: ok" : "C# host: " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
