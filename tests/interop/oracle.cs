// The save-file oracle: the real .NET binary serializer (Mono's BinaryFormatter) on the profile
// class. Built with Debian's mcs as "oracle.exe", so that its assembly name is "oracle", the library
// name the fixtures carry. Used by run_interop.sh in both directions:
//   mono oracle.exe write DIR COUNT SEED   hand-made and COUNT random profiles: DIR/NAME.bin + NAME.json
//   mono oracle.exe read DIR               every DIR/*.bin (not *.mono.bin): NAME.mono.json with the
//                                          profile as this serializer reads it, and NAME.mono.bin with it
//                                          serialized again (or NAME.mono.err with the exception)
//   mono oracle.exe show FILE...           one JSON line per file
// JSON is the "profile show" form of DESIGN.md, compact, dictionary entries in enumeration order.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class PlayerInfo
{
    public int coin;
    public int medal;
    public int tankIndex;
    public int currentMissionIndex;
    public List<int> unlockedTankList;
    public List<int> unlockedMapList;
    public Dictionary<int, Dictionary<int, bool>> mapMedalCountMap;

    public void init()
    {
        unlockedMapList = new List<int>();
        unlockedTankList = new List<int>();
        mapMedalCountMap = new Dictionary<int, Dictionary<int, bool>>();
    }

    public bool isMedalGet(int missionIndex, int rewardIndex)
    {
        Dictionary<int, bool> inner;
        bool value;
        return mapMedalCountMap != null && mapMedalCountMap.TryGetValue(missionIndex, out inner) &&
               inner != null && inner.TryGetValue(rewardIndex, out value) && value;
    }
}

public static class Oracle
{
    static string ListJson(List<int> list)
    {
        if (list == null) return "null";
        var sb = new StringBuilder("[");
        for (int i = 0; i < list.Count; i++) {
            if (i > 0) sb.Append(',');
            sb.Append(list[i]);
        }
        return sb.Append(']').ToString();
    }

    public static string ToJson(PlayerInfo p)
    {
        var sb = new StringBuilder();
        sb.Append("{\"coin\":").Append(p.coin);
        sb.Append(",\"medal\":").Append(p.medal);
        sb.Append(",\"tankIndex\":").Append(p.tankIndex);
        sb.Append(",\"currentMissionIndex\":").Append(p.currentMissionIndex);
        sb.Append(",\"unlockedTankList\":").Append(ListJson(p.unlockedTankList));
        sb.Append(",\"unlockedMapList\":").Append(ListJson(p.unlockedMapList));
        sb.Append(",\"mapMedalCountMap\":");
        if (p.mapMedalCountMap == null) {
            sb.Append("null");
        } else {
            sb.Append('{');
            bool first = true;
            foreach (var outer in p.mapMedalCountMap) {
                if (!first) sb.Append(',');
                first = false;
                sb.Append('"').Append(outer.Key).Append("\":");
                if (outer.Value == null) { sb.Append("null"); continue; }
                sb.Append('{');
                bool firstInner = true;
                foreach (var inner in outer.Value) {
                    if (!firstInner) sb.Append(',');
                    firstInner = false;
                    sb.Append('"').Append(inner.Key).Append("\":").Append(inner.Value ? "true" : "false");
                }
                sb.Append('}');
            }
            sb.Append('}');
        }
        return sb.Append('}').ToString();
    }

    static byte[] Serialize(PlayerInfo p)
    {
        var ms = new MemoryStream();
        new BinaryFormatter().Serialize(ms, p);
        return ms.ToArray();
    }

    static PlayerInfo Deserialize(string path)
    {
        using (var fs = File.OpenRead(path)) {
            object o = new BinaryFormatter().Deserialize(fs);
            var p = o as PlayerInfo;
            if (p == null) throw new InvalidCastException("root is " + o.GetType().FullName);
            return p;
        }
    }

    static void Save(string dir, string name, PlayerInfo p)
    {
        File.WriteAllBytes(Path.Combine(dir, name + ".bin"), Serialize(p));
        File.WriteAllText(Path.Combine(dir, name + ".json"), ToJson(p) + "\n");
    }

    // ---- profiles ----

    static List<int> L(params int[] values) { return new List<int>(values); }

    static PlayerInfo Typical()
    {
        var p = new PlayerInfo();
        p.init();
        p.coin = 1620; p.tankIndex = 1; p.currentMissionIndex = 3;
        p.unlockedTankList.Add(1);
        foreach (int m in new[] { 1, 2, 3 }) p.unlockedMapList.Add(m);
        bool[][] medals = { new[] { true, true, false }, new[] { true, false, true }, new[] { true, true, true } };
        for (int k = 0; k < 3; k++) {
            var inner = new Dictionary<int, bool>();
            p.mapMedalCountMap[k] = inner;
            for (int j = 0; j < 3; j++) inner[j] = medals[k][j];
        }
        return p;
    }

    // The battle director's medal step for a win of mission k with results r.
    static void Win(PlayerInfo p, int k, bool[] r)
    {
        Dictionary<int, bool> inner;
        if (!p.mapMedalCountMap.TryGetValue(k, out inner)) {
            inner = new Dictionary<int, bool>();
            p.mapMedalCountMap[k] = inner;
        }
        for (int j = 0; j < 3; j++)
            if (!p.isMedalGet(k, j)) inner[j] = r[j];
    }

    static List<int> RandomList(Random rnd)
    {
        if (rnd.Next(8) == 0) return null;
        List<int> list;
        switch (rnd.Next(4)) {
        case 0: list = new List<int>(rnd.Next(0, 40)); break;
        default: list = new List<int>(); break;
        }
        int n = rnd.Next(3) == 0 ? rnd.Next(0, 70) : rnd.Next(0, 12);
        for (int i = 0; i < n; i++) {
            int v = rnd.Next(4) == 0 ? rnd.Next(int.MinValue, int.MaxValue) : rnd.Next(0, 60);
            if (rnd.Next(3) == 0 && list.Contains(v)) continue;
            list.Add(v);
        }
        if (rnd.Next(10) == 0) list.TrimExcess();
        if (rnd.Next(10) == 0) list.Capacity = list.Count + rnd.Next(0, 20);
        return list;
    }

    static PlayerInfo RandomProfile(Random rnd)
    {
        var p = new PlayerInfo();
        p.coin = rnd.Next(3) == 0 ? rnd.Next(int.MinValue, int.MaxValue) : rnd.Next(0, 100000);
        p.medal = rnd.Next(5) == 0 ? rnd.Next(int.MinValue, int.MaxValue) : rnd.Next(0, 10);
        p.tankIndex = rnd.Next(0, 8);
        p.currentMissionIndex = rnd.Next(0, 60);
        p.unlockedTankList = RandomList(rnd);
        p.unlockedMapList = RandomList(rnd);
        if (rnd.Next(8) == 0) return p;
        p.mapMedalCountMap = rnd.Next(5) == 0 ? new Dictionary<int, Dictionary<int, bool>>(rnd.Next(0, 30))
                                              : new Dictionary<int, Dictionary<int, bool>>();
        int wins = rnd.Next(3) == 0 ? rnd.Next(0, 120) : rnd.Next(0, 15);
        for (int w = 0; w < wins; w++) {
            int k = rnd.Next(0, 60);
            switch (rnd.Next(20)) {
            case 0: p.mapMedalCountMap[k] = null; break;                            // an absent inner map
            case 1: p.mapMedalCountMap[k] = new Dictionary<int, bool>(); break;     // an empty inner map
            case 2: p.mapMedalCountMap.Remove(k); break;                            // reorders later inserts
            case 3: p.mapMedalCountMap[k] = new Dictionary<int, bool>(rnd.Next(1, 10)); break;
            case 4: {
                var inner = new Dictionary<int, bool>();
                inner[rnd.Next(0, 3)] = rnd.Next(2) == 0;                             // a partial inner map
                p.mapMedalCountMap[k] = inner;
                break;
            }
            default: {
                Dictionary<int, bool> inner;
                if (p.mapMedalCountMap.TryGetValue(k, out inner) && inner == null) break;
                Win(p, k, new[] { true, rnd.Next(2) == 0, rnd.Next(2) == 0 });
                break;
            }
            }
        }
        return p;
    }

    static void Write(string dir, int count, int seed)
    {
        Directory.CreateDirectory(dir);
        var fresh = new PlayerInfo();
        fresh.init();
        Save(dir, "hand_fresh", fresh);
        Save(dir, "hand_uninitialised", new PlayerInfo());
        Save(dir, "hand_typical", Typical());
        var grown = new PlayerInfo();
        grown.init();
        for (int k = 0; k < 50; k++) {
            Win(grown, k, new[] { true, k % 2 == 0, k % 3 == 0 });
            Win(grown, k, new[] { true, true, k % 5 == 0 });
            grown.unlockedMapList.Add(k + 1);
            grown.coin += 300;
        }
        Save(dir, "hand_grown50", grown);
        var extremes = new PlayerInfo();
        extremes.init();
        extremes.coin = int.MinValue; extremes.medal = int.MaxValue; extremes.tankIndex = -1;
        extremes.currentMissionIndex = int.MaxValue;
        extremes.unlockedTankList.Add(int.MinValue); extremes.unlockedTankList.Add(int.MaxValue);
        extremes.mapMedalCountMap[int.MinValue] = null;
        extremes.mapMedalCountMap[-7] = new Dictionary<int, bool>();
        extremes.mapMedalCountMap[int.MaxValue] = new Dictionary<int, bool> { { int.MinValue, true } };
        Save(dir, "hand_extremes", extremes);
        var rnd = new Random(seed);
        for (int i = 0; i < count; i++) Save(dir, "random_" + i.ToString("D4"), RandomProfile(rnd));
    }

    static void Read(string dir)
    {
        var files = new List<string>(Directory.GetFiles(dir, "*.bin"));
        files.Sort(StringComparer.Ordinal);
        foreach (var file in files) {
            if (file.EndsWith(".mono.bin")) continue;
            string stem = file.Substring(0, file.Length - 4);
            try {
                var p = Deserialize(file);
                File.WriteAllText(stem + ".mono.json", ToJson(p) + "\n");
                File.WriteAllBytes(stem + ".mono.bin", Serialize(p));
            } catch (Exception e) {
                File.WriteAllText(stem + ".mono.err", e.GetType().FullName + ": " + e.Message + "\n");
            }
        }
    }

    public static int Main(string[] args)
    {
        try {
            if (args.Length == 4 && args[0] == "write") {
                Write(args[1], int.Parse(args[2]), int.Parse(args[3]));
                return 0;
            }
            if (args.Length == 2 && args[0] == "read") {
                Read(args[1]);
                return 0;
            }
            if (args.Length >= 2 && args[0] == "show") {
                for (int i = 1; i < args.Length; i++) Console.WriteLine(ToJson(Deserialize(args[i])));
                return 0;
            }
        } catch (Exception e) {
            Console.Error.WriteLine("oracle: " + e.Message);
            return 1;
        }
        Console.Error.WriteLine("usage: oracle.exe write DIR COUNT SEED | read DIR | show FILE...");
        return 2;
    }
}
