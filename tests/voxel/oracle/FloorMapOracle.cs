// The independent side of the floor-map tests: the class library's own binary formatter.
//   mono FloorMapOracle.exe write FILE NULLS   writes the sample map (NULLS nulls between two channels)
//   mono FloorMapOracle.exe read FILE          reads a map and prints it in the tests' dump form
using System;
using System.IO;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Orvane.Voxel {
[Serializable] public class OVVoxelChannelData { public int designID, worldX, worldY, sizeX, sizeY, channelDefOpen, channelFunction; }
[Serializable] public class OVVoxelCarrierDockData { public int designID, worldX, worldY, sizeX, sizeY; public float dockStartTime, dockEndTime; }
[Serializable] public class OVVoxelCarrierData { public int designID; public int carrierDefOpen; public float animeLength; public OVVoxelCarrierDockData[] mapCarrierDocks; }
[Serializable] public class OVVoxelLadderData { public int designID, lowX, lowY, highX, highY, defOpen; }
[Serializable] public class OVVoxelFloorMapData {
    public int mapSizeX;
    public int mapSizeY;
    public int[] mapMaskTables;
    public float[] mapHeightTables;
    public OVVoxelChannelData[] mapChannels;
    public OVVoxelCarrierData[] mapCarriers;
    public OVVoxelLadderData[] mapLadders;
}
}

namespace Oracle {
using Orvane.Voxel;

// Streams written by other programs name their own library; the classes are these ones.
class AnyLibrary : SerializationBinder {
    public override Type BindToType(string assemblyName, string typeName) {
        Type t = typeof(Program).Assembly.GetType(typeName);
        return t != null ? t : Type.GetType(typeName + ", " + assemblyName);
    }
}

static class Program {
    static OVVoxelChannelData Channel(int id, int open) {
        var c = new OVVoxelChannelData();
        c.designID = id; c.worldX = id + 1; c.worldY = id + 2; c.sizeX = 2; c.sizeY = 3; c.channelDefOpen = open; c.channelFunction = -id;
        return c;
    }

    static OVVoxelFloorMapData Sample(int nulls) {
        var m = new OVVoxelFloorMapData();
        m.mapSizeX = 5; m.mapSizeY = 3;
        m.mapMaskTables = new int[15];
        m.mapHeightTables = new float[15];
        for (int i = 0; i < 15; ++i) { m.mapMaskTables[i] = (i * 37) % 1024; m.mapHeightTables[i] = i * 0.3f - 1.1f; }
        m.mapChannels = new OVVoxelChannelData[nulls + 2];
        m.mapChannels[0] = Channel(5, 1);
        m.mapChannels[nulls + 1] = Channel(6, 0);
        var dock = new OVVoxelCarrierDockData();
        dock.designID = 70; dock.worldX = 1; dock.worldY = 2; dock.sizeX = 3; dock.sizeY = 4; dock.dockStartTime = 0.5f; dock.dockEndTime = 2.75f;
        var carrier = new OVVoxelCarrierData();
        carrier.designID = 9; carrier.carrierDefOpen = 1; carrier.animeLength = 12.5f;
        carrier.mapCarrierDocks = new OVVoxelCarrierDockData[] { dock, null, dock };
        var bare = new OVVoxelCarrierData();
        bare.designID = 10;
        m.mapCarriers = new OVVoxelCarrierData[] { carrier, bare };
        m.mapLadders = null;
        return m;
    }

    static int Bits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }

    static void Dump(OVVoxelFloorMapData m, StringBuilder o) {
        o.Append("map ").Append(m.mapSizeX).Append(' ').Append(m.mapSizeY).Append('\n');
        o.Append("masks");
        if (m.mapMaskTables != null) foreach (int v in m.mapMaskTables) o.Append(' ').Append(v);
        o.Append("\nheights");
        if (m.mapHeightTables != null) foreach (float v in m.mapHeightTables) o.Append(' ').Append(Bits(v));
        o.Append('\n');
        if (m.mapChannels == null) o.Append("channels null\n");
        else {
            o.Append("channels ").Append(m.mapChannels.Length).Append('\n');
            foreach (var c in m.mapChannels) {
                if (c == null) { o.Append("null\n"); continue; }
                o.Append("channel ").Append(c.designID).Append(' ').Append(c.worldX).Append(' ').Append(c.worldY).Append(' ')
                 .Append(c.sizeX).Append(' ').Append(c.sizeY).Append(' ').Append(c.channelDefOpen).Append(' ').Append(c.channelFunction).Append('\n');
            }
        }
        if (m.mapCarriers == null) o.Append("carriers null\n");
        else {
            o.Append("carriers ").Append(m.mapCarriers.Length).Append('\n');
            foreach (var c in m.mapCarriers) {
                if (c == null) { o.Append("null\n"); continue; }
                o.Append("carrier ").Append(c.designID).Append(' ').Append(c.carrierDefOpen).Append(' ').Append(Bits(c.animeLength)).Append('\n');
                if (c.mapCarrierDocks == null) { o.Append("docks null\n"); continue; }
                o.Append("docks ").Append(c.mapCarrierDocks.Length).Append('\n');
                foreach (var k in c.mapCarrierDocks) {
                    if (k == null) { o.Append("null\n"); continue; }
                    o.Append("dock ").Append(k.designID).Append(' ').Append(k.worldX).Append(' ').Append(k.worldY).Append(' ').Append(k.sizeX)
                     .Append(' ').Append(k.sizeY).Append(' ').Append(Bits(k.dockStartTime)).Append(' ').Append(Bits(k.dockEndTime)).Append('\n');
                }
            }
        }
        if (m.mapLadders == null) o.Append("ladders null\n");
        else {
            o.Append("ladders ").Append(m.mapLadders.Length).Append('\n');
            foreach (var l in m.mapLadders) {
                if (l == null) { o.Append("null\n"); continue; }
                o.Append("ladder ").Append(l.designID).Append(' ').Append(l.lowX).Append(' ').Append(l.lowY).Append(' ').Append(l.highX)
                 .Append(' ').Append(l.highY).Append(' ').Append(l.defOpen).Append('\n');
            }
        }
    }

    static int Main(string[] args) {
        try {
            if (args.Length == 3 && args[0] == "write") {
                using (var f = File.Create(args[1])) new BinaryFormatter().Serialize(f, Sample(int.Parse(args[2])));
                return 0;
            }
            if (args.Length == 2 && args[0] == "read") {
                var bf = new BinaryFormatter();
                bf.Binder = new AnyLibrary();
                object o;
                using (var f = File.OpenRead(args[1])) o = bf.Deserialize(f);
                var sb = new StringBuilder();
                Dump((OVVoxelFloorMapData)o, sb);
                Console.Out.Write(sb.ToString());
                return 0;
            }
        } catch (Exception e) {
            Console.Error.WriteLine(e.ToString());
            return 1;
        }
        Console.Error.WriteLine("usage: write FILE NULLS | read FILE");
        return 2;
    }
}
}
